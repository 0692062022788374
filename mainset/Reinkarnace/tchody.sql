#tchody
CREATE TABLE `%0:s` (
  `Chod_Id` smallint(6) NOT NULL AUTO_INCREMENT,
  `ChodTxt` varchar(30) DEFAULT NULL,
  `ZkratkaChodu` varchar(4) DEFAULT NULL,
  `PoradiChodu` smallint(6) DEFAULT 0,
  `CisloChodu` smallint(6) DEFAULT 0,
  `SymbolTerminalu` varchar(255) DEFAULT NULL,
  `VybranySymbol` varchar(1) DEFAULT NULL,
  `TypChodu` smallint(5) unsigned DEFAULT 0,
  `DruhChodu` int(11) DEFAULT 0,
  `ZobrazitChod` smallint(5) unsigned DEFAULT 1,
  `TiskChodu` smallint(5) unsigned DEFAULT 0,
  `PoradiNaJidelnicku` int(11) DEFAULT 0,
  PRIMARY KEY (`Chod_Id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/