-- The canteen's name and account for the payment requests (its row of dodavatel, provozovna 1).
SELECT nazev, cislo_uctu, kod_banky FROM dodavatel WHERE provozovna = 1 LIMIT 1
