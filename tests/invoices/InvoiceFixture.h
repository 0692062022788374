#pragma once

#include <QString>

// A small canteen billed in March 2026: an issuer with and one without a VAT number, a school
// paying contribution 1 of its pupils, an employer paying the financial norm, contribution 1
// and 2 and the wage overhead of its staff (and a wage overhead of the pupils), a price change
// on the 16th, a pupil valid from the 10th, a worker who changes to an unbilled category on the
// 21st, a zero-piece order, an unsplit one, a unit price with three decimals, chip deposits.
namespace InvoiceFixture {

constexpr int kIssuer = 1;
constexpr int kIssuerWithoutVat = 4;
constexpr int kSchool = 2;
constexpr int kEmployer = 3;
constexpr int kPupils = 1;
constexpr int kStaff = 2;

// Empties the tables the invoices read and fills them; false when a statement failed.
bool Load();

} // namespace InvoiceFixture
