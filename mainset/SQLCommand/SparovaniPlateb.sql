-- The items of one statement to be paid, one row each, in the order of the file.
-- Arguments: 0 the statement date (yyyy-mm-dd), 1 the payment method to book (the first of
-- class 4, bank), 2 the payment kind to book (the first of type 1, meals, counted into the
-- account); the program finds both and refuses the run when either is missing.
-- Rules:
-- - Only credits (typ 1, amount above 0) still waiting (state 0) of that statement. A debit
--   with a boarder's symbol may be a supplier's invoice or a salary: the program pairs a debit
--   only with a row of a refund batch it wrote, by account and amount, and leaves the rest
--   (stornos too) to the operator.
-- - An item whose payments do not cancel out is never paid again, whatever its state says
--   (a pairing undone in a closed day keeps its payment beside the reversal).
-- - Symbols compare without blanks and without leading zeros on both sides, so 0000000815
--   pairs with 815; a symbol that is empty after that never pairs with anybody.
-- - The boarder is the only one who has a validity period with that symbol; where several
--   boarders have one, the only one whose period covers the booking date. Otherwise the item
--   is not paired (the run then gives it state 2).
select i.importplatby_id as importplatby_id,
  case when count(distinct s.stravnik_id) = 1 then min(s.stravnik_id)
       else min(case when (s.platnostod is null or s.platnostod = '0000-00-00'
                           or s.platnostod <= i.datum)
                      and (s.platnostdo is null or s.platnostdo = '0000-00-00'
                           or s.platnostdo >= i.datum)
                     then s.stravnik_id end) end as stravnik_id,
  i.datum as datum, i.castka as castka, %1:d as zpusobplatby_id, %2:d as druhplatby_id
from timportplatby i
join (select distinct stravnik_id, platnostod, platnostdo,
        trim(leading '0' from replace(stravnikvarsymbol, ' ', '')) as symbol
      from tstravnici) s
  on s.symbol = trim(leading '0' from replace(i.variabilnisymbol, ' ', ''))
where i.vypisdatum = '%0:s' and i.typ = 1 and i.stavimportu = 0 and i.castka > 0
  and s.symbol <> ''
  and ifnull((select round(sum(p.castka), 2) from tplatby p
              where p.importplatby_id = i.importplatby_id), 0) = 0
group by i.importplatby_id, i.datum, i.castka
having count(distinct s.stravnik_id) = 1
  or count(distinct case when (s.platnostod is null or s.platnostod = '0000-00-00'
                               or s.platnostod <= i.datum)
                          and (s.platnostdo is null or s.platnostdo = '0000-00-00'
                               or s.platnostdo >= i.datum)
                         then s.stravnik_id end) = 1
order by i.importplatby_id
