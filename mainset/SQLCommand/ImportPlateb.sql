-- One line of an imported bank statement file.
-- Arguments: 0-4 the raw line in five pieces of 255 characters, 5 the signed amount as text
-- ("-0000001234.50"; "0" for a line that is not an item), 6 the booking date (yyyy-mm-dd; the
-- statement date for other lines), 7 the variable symbol, 8 the format (1 KB BEST, 2 CSOB ABO),
-- 9 the statement date of the line, 10 1 for a payment item else 0, 11 the item's text,
-- 12 the counter-account, 13 its bank code, 14 when it was read (the canteen's clock).
-- Every text comes escaped by the program, so quotes and backslashes of the file are stored as
-- they stand; the symbol, account and bank code keep their blanks. A new line waits for pairing
-- (state 0). The program runs all lines of a file in one transaction, after it has made sure
-- under a server lock that no statement date of the file was imported in its format before.
insert into timportplatby (importcast1, importcast2, importcast3, importcast4, importcast5,
  castka, datum, variabilnisymbol, bankaid, vypisdatum, typ, poznamka, ucet, kodbanky,
  stavimportu, tu)
values ('%0:s', '%1:s', '%2:s', '%3:s', '%4:s', '%5:s', '%6:s', '%7:s', %8:d, '%9:s', %10:d,
  '%11:s', '%12:s', '%13:s', 0, '%14:s')
