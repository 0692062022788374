#pragma once

class TDbConnection;

// One user action that writes several statements: begun on construction, committed only by an
// explicit Commit(), rolled back when the scope ends without it. Nested guards on the same
// connection join the outermost one.
class TTransaction
{
public:
    // nullptr: the program connection of the calling thread.
    explicit TTransaction(TDbConnection *connection = nullptr);
    ~TTransaction();
    TTransaction(const TTransaction &) = delete;
    TTransaction &operator=(const TTransaction &) = delete;

    bool Active() const { return m_active; }
    // False when the work could not be committed (it is rolled back then).
    bool Commit();
    // The last Commit failed because the connection went while the server committed: the work
    // may be written. A file written with it is kept then, never removed as if nothing happened.
    bool CommitLost() const { return m_commitLost; }
    void Rollback();

private:
    TDbConnection *m_connection = nullptr;
    bool m_active = false;
    bool m_commitLost = false;
};
