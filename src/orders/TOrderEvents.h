#pragma once

#include <QObject>

// What the orders announce to the rest of the program: the layers above them (the dispensing
// terminals) listen, so the orders never call upwards. The program owns one object; the start-up
// connects the listeners. Signals are delivered at once, in the announcer's thread.
class TOrderEvents : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    // The boarder's orders are about to be read: a holder of newer orders writes them back first.
    void OrdersAboutToBeRead(int boarderId);
    // The boarder's orders were written and their prices split.
    void OrdersSaved(int boarderId);
    // The operator asked to exchange the boarder's orders with the terminals ("Komunikace").
    void ExchangeRequested(int boarderId);
};
