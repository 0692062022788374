#tterminalslouceni
CREATE TABLE `%0:s` (
  `ZdrojObj_Id` int(11) NOT NULL,
  `Kdy` datetime DEFAULT NULL,
  `Stravniku` int(11) NOT NULL DEFAULT 0,
  `Konflikty` int(11) NOT NULL DEFAULT 0,
  PRIMARY KEY (`ZdrojObj_Id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/
