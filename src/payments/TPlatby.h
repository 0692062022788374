#pragma once

// The busy flags of the boarder window's three finance loaders: at most one load of each kind
// runs at a time. A request made while its kind runs is remembered (one at most) and run when
// the load ends, so the panels never keep showing figures from before a change.
class TPlatby
{
public:
    enum TLoader { Konto, Platby, Pohled, LoaderCount };

    // True: the load may start (its flag is now set). False: one runs; the request waits.
    bool Start(TLoader loader)
    {
        if (m_busy[loader]) {
            m_pending[loader] = true;
            return false;
        }
        m_busy[loader] = true;
        ++m_started[loader];
        return true;
    }
    // Clears the flag, whatever the outcome; true when a request waits (it is taken then).
    bool Finish(TLoader loader)
    {
        m_busy[loader] = false;
        const bool pending = m_pending[loader];
        m_pending[loader] = false;
        return pending;
    }
    bool Busy(TLoader loader) const { return m_busy[loader]; }
    // Loads started so far.
    int Started(TLoader loader) const { return m_started[loader]; }

private:
    bool m_busy[LoaderCount] = {};
    bool m_pending[LoaderCount] = {};
    int m_started[LoaderCount] = {};
};
