/*
 * Keeps the routed connection per thread; each route remembers the previous one and restores it on
 * destruction.
 */
#include "TReadRoute.h"

namespace {

thread_local TDbConnection *t_reads = nullptr;

} // namespace

TReadRoute::TReadRoute(TDbConnection *reads)
    : m_previous(t_reads)
{
    if (reads)
        t_reads = reads;
}

TReadRoute::~TReadRoute()
{
    t_reads = m_previous;
}

TDbConnection *TReadRoute::Current()
{
    return t_reads;
}
