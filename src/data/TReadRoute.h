#pragma once

class TDbConnection;

// While it lives, the statements of the calling thread that name no connection of their own run
// on the given connection: a page that only reads may read from another node of the cluster
// while its writes keep to the main one. With no connection it changes nothing; routes nest.
class TReadRoute
{
public:
    explicit TReadRoute(TDbConnection *reads);
    ~TReadRoute();
    TReadRoute(const TReadRoute &) = delete;
    TReadRoute &operator=(const TReadRoute &) = delete;

    // The connection the calling thread's reads are routed to; nullptr when none.
    static TDbConnection *Current();

private:
    TDbConnection *m_previous;
};
