#tnastaveni
CREATE TABLE `%0:s` (
  `Nastaveni_id` int(11) NOT NULL AUTO_INCREMENT,
  `NaslCislo` int(11) DEFAULT 0,
  `TiskFilter` varchar(250) DEFAULT NULL,
  `UctenkaTxtPart1` varchar(250) DEFAULT '',
  `UctenkaTxtPart2` varchar(250) DEFAULT '',
  `UctenkaTxtPart3` varchar(250) DEFAULT '',
  `openzadaniporadcisla` smallint(6) NOT NULL DEFAULT 0,
  `openplatbacip` smallint(6) NOT NULL DEFAULT 0,
  `FakturaCounter` int(11) DEFAULT NULL,
  `WebUzaverka` varchar(16) DEFAULT '14:00;1',
  `WebKladnyZustatek` smallint(6) NOT NULL DEFAULT 0,
  `WebTolerovanyDluh` decimal(10,2) NOT NULL DEFAULT 0.00,
  `VydejVikendy` smallint(6) NOT NULL DEFAULT 0,
  `CasovePasmo` varchar(64) DEFAULT 'Europe/Prague',
  `PostaServer` varchar(255) DEFAULT '',
  `PostaPort` int(11) NOT NULL DEFAULT 587,
  `PostaUzivatel` varchar(254) DEFAULT '',
  `PostaOdesilatel` varchar(254) DEFAULT '',
  `WebAdresa` varchar(255) DEFAULT '',
  PRIMARY KEY (`Nastaveni_id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/