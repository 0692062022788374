#include "InvoiceFixture.h"

#include "data/SqlRoutines.h"

using namespace Qt::StringLiterals;

bool InvoiceFixture::Load()
{
    return ExecMulti(QStringList{
               u"DELETE FROM tfaktury"_s, u"DELETE FROM tfakturyradky"_s, u"DELETE FROM tplatby"_s,
               u"DELETE FROM dodavatel"_s, u"DELETE FROM tkategorie"_s, u"DELETE FROM tchody"_s,
               u"DELETE FROM tcenik"_s, u"DELETE FROM tstravnici"_s,
               u"DELETE FROM tstravnicistat"_s, u"DELETE FROM tobjednavky"_s,
               u"DELETE FROM tzpusobplatby"_s, u"DELETE FROM tdruhplatby"_s,
               u"INSERT INTO dodavatel (id, nazev, ulice, obec, psc, ico, dico, cislo_uctu, "
               "kod_banky, nazev_banky, telefon, email, pracovnik, ss, provozovna) VALUES "
               "(1, 'Jídelna Velimo s.r.o.', 'Polní 12', 'Brno', '60200', '12345678', "
               "'CZ12345678', '123456789', '0100', 'Komerční banka', '541 000 111', "
               "'jidelna@velimo.cz', 'Jana Nováková', 0, 1), "
               "(2, 'Základní škola Lipová', 'Lipová 5', 'Brno', '60300', '70000001', '', '', '', "
               "'', '', '', '', 0, 0), "
               "(3, 'Strojírny O\\'Brien a.s.', 'Tovární 1', 'Blansko', '67801', '25000002', "
               "'CZ25000002', '', '', '', '', '', '', 0, 0), "
               "(4, 'Kuchyně Petr Malý', 'Krátká 3', 'Tišnov', '66601', '87654321', '', "
               "'2000123456', '2010', 'Fio banka', '', '', '', 1, 1)"_s,
               u"INSERT INTO tkategorie (Kategorie_Id, KategorieTxt, PocetDot, DM, FirmaCipy_Id) "
               "VALUES (1, 'Žáci', 1, 0, 2), (2, 'Zaměstnanci', 1, 0, 3), (3, 'Cizí', 1, 0, 0)"_s,
               u"INSERT INTO tchody (Chod_Id, ChodTxt, PoradiChodu, TypChodu) VALUES "
               "(1, 'Oběd', 1, 1), (2, 'Svačina', 2, 2)"_s,
               // Pupils: contribution 1 to the school (three decimals, changed on the 16th), a
               // wage overhead to the employer.
               u"INSERT INTO tcenik (Kategorie_Id, Chod_Id, PlatnostCenyOd, PlatnostCenyDo, "
               "DotChod, PocetKusuDo, Cena1VcetneDPH, Cena2VcetneDPH, Prisp1BezDPH, "
               "Prisp1SazbaDPH, "
               "Prisp1DPH, Prisp1VcetneDPH, FirmaP1, MzdovaRezie, FirmaMR) VALUES "
               "(1, 1, '2026-01-01', NULL, 1, 1, 30, 50, 11.03, 1.32, 12, 12.345, 2, 1, 3), "
               "(1, 1, '2026-03-16', '0000-00-00', 1, 1, 30, 50, 12.5, 1.5, 12, 14, 2, 1, 3)"_s,
               // Staff: the employer pays the financial norm, contribution 1 and the wage
               // overhead of lunch, the financial norm and contribution 2 of the snack.
               u"INSERT INTO tcenik (Kategorie_Id, Chod_Id, PlatnostCenyOd, DotChod, PocetKusuDo, "
               "Cena1VcetneDPH, Cena2VcetneDPH, Prisp1BezDPH, Prisp1SazbaDPH, Prisp1DPH, "
               "Prisp1VcetneDPH, FirmaP1, Prisp2BezDPH, Prisp2SazbaDPH, Prisp2DPH, "
               "Prisp2VcetneDPH, "
               "FirmaP2, FNBezDPH, FNSazbaDPH, FNDPH, FNVcetneDPH, FirmaFN, MzdovaRezie, FirmaMR) "
               "VALUES (2, 1, '2026-01-01', 1, 1, 40, 60, 8.93, 1.07, 12, 10, 3, 0, 0, 0, 0, 0, "
               "17.86, 2.14, 12, 20, 3, 5.5, 3), "
               "(2, 2, '2026-01-01', 0, 0, 15, 15, 0, 0, 0, 0, 0, 2.48, 0.52, 21, 3, 3, "
               "6.61, 1.39, 21, 8, 3, 0, 0)"_s,
               u"INSERT INTO tstravnicistat (Stravnik_Id, StravnikPrijmeni, StravnikJmeno) VALUES "
               "(1, 'Adámek', 'Jan'), (2, 'Bílá', 'Eva'), (3, 'Černý', 'Petr'), "
               "(4, 'Dvořák', 'Karel')"_s,
               u"INSERT INTO tstravnici (Stravnik_Id, Kategorie_Id, PlatnostOd, PlatnostDo) VALUES "
               "(1, 1, '2026-01-01', NULL), (2, 1, '2026-03-10', NULL), "
               "(3, 2, '2026-01-01', '0000-00-00'), (4, 2, '2026-01-01', '2026-03-20'), "
               "(4, 3, '2026-03-21', NULL)"_s,
               // The split is left to the posting: every order starts unsplit.
               u"INSERT INTO tobjednavky (Stravnik_Id, Datum, Chod_Id, Kusu, KusuC1, KusuC2) "
               "VALUES (1, '2026-02-27', 1, 1, 0, 0), (1, '2026-03-02', 1, 1, 0, 0), "
               "(1, '2026-03-03', 1, 2, 0, 0), (1, '2026-03-17', 1, 1, 0, 0), "
               "(1, '2026-03-18', 1, 0, 0, 0), (1, '2026-03-19', 1, 1, 0, 0), "
               "(2, '2026-03-05', 1, 1, 0, 0), (2, '2026-03-11', 1, 1, 0, 0), "
               "(3, '2026-03-02', 1, 1, 0, 0), (3, '2026-03-02', 2, 1, 0, 0), "
               "(3, '2026-03-03', 1, 2, 0, 0), (4, '2026-03-20', 1, 1, 0, 0), "
               "(4, '2026-03-23', 1, 1, 0, 0)"_s,
               u"INSERT INTO tzpusobplatby (ZpusobPlatby_Id, ZpusobPlatbyTxt, "
               u"ZpusobPlabtyHotovost) "
               "VALUES (1, 'Hotovost', 1), (2, 'Faktura', 2), (3, 'Faktura 2', 2)"_s,
               u"INSERT INTO tdruhplatby (DruhPlatby_Id, DruhPlatbyTxt, DruhPlatbyTyp, "
               "DruhPlatbyKonto) VALUES (1, 'Záloha za čip', 2, 0), (2, 'Stravné', 1, 1), "
               "(3, 'Stravné jiné', 1, 1)"_s,
               // Chip deposits invoiced to the firms of the categories (and one paid in cash).
               u"INSERT INTO tplatby (Stravnik_Id, DatumPlatby, Castka, ZpusobPlatby_Id, "
               "DruhPlatby_Id) VALUES (3, '2026-03-05', 100, 2, 1), (2, '2026-03-12', 80, 2, 1), "
               "(4, '2026-03-06', 100, 1, 1), (3, '2026-04-01', 100, 2, 1)"_s})
           >= 0;
}
