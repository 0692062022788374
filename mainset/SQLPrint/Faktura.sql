-- The head of an invoice: its row, the issuer's and the payer's dodavatel columns (prefixed
-- v_ and p_) and the text of the category the invoice is limited to.
-- Arguments: 0 the invoice (tfaktury.faktury_id).
SELECT f.*, v.nazev AS v_nazev, v.ulice AS v_ulice, v.obec AS v_obec, v.psc AS v_psc,
       v.ico AS v_ico, v.dico AS v_dico, v.cislo_uctu AS v_cislo_uctu, v.kod_banky AS v_kod_banky,
       v.nazev_banky AS v_nazev_banky, v.ksymb AS v_ksymb, v.telefon AS v_telefon, v.fax AS v_fax,
       v.email AS v_email, v.pracovnik AS v_pracovnik,
       p.nazev AS p_nazev, p.ulice AS p_ulice, p.obec AS p_obec, p.psc AS p_psc, p.ico AS p_ico,
       p.dico AS p_dico, p.cislo_uctu AS p_cislo_uctu, p.kod_banky AS p_kod_banky,
       p.nazev_banky AS p_nazev_banky, p.telefon AS p_telefon, p.email AS p_email,
       p.pracovnik AS p_pracovnik, k.kategorietxt
FROM tfaktury f
LEFT JOIN dodavatel v ON v.id = f.firmavystavitel_id
LEFT JOIN dodavatel p ON p.id = f.firmaplatce_id
LEFT JOIN tkategorie k ON k.kategorie_id = f.kategorieid
WHERE f.faktury_id = %0:d
