#dodavatel
CREATE TABLE `%0:s` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `nazev` varchar(100) DEFAULT NULL,
  `ulice` varchar(50) DEFAULT NULL,
  `obec` varchar(50) DEFAULT NULL,
  `psc` varchar(6) DEFAULT NULL,
  `ico` varchar(10) DEFAULT NULL,
  `dico` varchar(14) DEFAULT NULL,
  `cislo_uctu` varchar(20) DEFAULT NULL,
  `kod_banky` varchar(4) DEFAULT NULL,
  `nazev_banky` varchar(50) DEFAULT NULL,
  `kSymb` varchar(10) DEFAULT NULL,
  `telefon` varchar(20) DEFAULT NULL,
  `fax` varchar(20) DEFAULT NULL,
  `email` varchar(50) DEFAULT NULL,
  `pracovnik` varchar(50) DEFAULT NULL,
  `poznamka` varchar(250) DEFAULT NULL,
  `ss` smallint(6) NOT NULL DEFAULT 0,
  `provozovna` smallint(6) NOT NULL DEFAULT 0,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/