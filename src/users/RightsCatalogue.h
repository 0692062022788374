#pragma once

#include <QList>
#include <QString>

// The rights the rights dialog lists, in its order; the code is the right's position in the
// rights text.
struct TRightEntry
{
    int code;
    QString caption;
};

const QList<TRightEntry> &RightsCatalogue();

// Numbered rights the windows ask for.
namespace Right {
enum : int {
    PaymentJournal = 1,
    PaymentEntry = 2,
    PaymentDelete = 3,
    BankImport = 4,
    BoarderEdit = 5,
    BoarderAdd = 6,
    BoarderCategory = 7,
    OrdersView = 8,
    OrdersSave = 9,
    ChipListEdit = 10,
    ChipImport = 11,
    ChipBlock = 12,
    ChipAssign = 13,
    ChipRemove = 14,
    CodeListsView = 15,
    CodeListsGroups = 16,
    CodeListsCourses = 17,
    CodeListsPayments = 18,
    CodeListsCategories = 19,
    CodeListsTemplates = 20,
    CodeListsFirms = 21,
    CodeListsServingPoints = 22,
    InvoicesView = 23,
    InvoicesAdd = 24,
    InvoicesEdit = 25,
    InvoicesDelete = 26,
    InvoicesPost = 27,
    MealCountExport = 28,
    BoarderImports = 29,
    OfflineTerminal = 30,
    PeriodMove = 31,
    OrderCalendar = 32,
    AdminRights = 33,
    AdminSettings = 34,
    AdminPassword = 35,
    Reports = 36,
    OrdersAllCourses = 37,
    OrdersBackwards = 38,
    ValidityEdit = 39,
    ValidityDelete = 40,
    BoarderDelete = 41,
    AdminToolbar = 42,
    ArchiveUpdates = 45,
};
} // namespace Right
