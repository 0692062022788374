#include "TImportBatch.h"

#include "TBoarderImport.h"

using namespace Qt::StringLiterals;

TImportBatch::TImportBatch(int lockWait)
    : m_lock(TBoarderImport::LockName(), lockWait)
{
    if (!m_lock.Held()) {
        m_runner.Fail(
            u"Jiné pracoviště právě importuje strávníky; spusťte import za chvíli znovu."_s);
        return;
    }
    m_transaction.emplace();
    if (!m_transaction->Active())
        m_runner.Fail(u"Transakci nelze zahájit."_s);
}

bool TImportBatch::Finish(bool keep)
{
    if (!Started())
        return false;
    if (!keep) {
        m_transaction->Rollback();
        return true;
    }
    if (m_transaction->Commit())
        return true;
    m_runner.Fail(u"Potvrzení transakce se nezdařilo."_s);
    return false;
}

QString TImportBatch::Failure() const
{
    return u"Import se nezdařil, nic nebylo zapsáno.\n"_s + m_runner.Error();
}

QString TImportBatch::Interrupted()
{
    return u"Import byl přerušen, nic nebylo zapsáno."_s;
}
