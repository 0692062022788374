#jidloalergeny
CREATE TABLE `%0:s` (
  `JidloId` int(11) NOT NULL,
  `Alergen` tinyint(4) NOT NULL,
  PRIMARY KEY (`JidloId`,`Alergen`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/
