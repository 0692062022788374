#timportzdroje
CREATE TABLE `%0:s` (
  `Zdroj` varchar(190) NOT NULL,
  `Platba_Id` int(11) NOT NULL DEFAULT 0,
  `DT` datetime DEFAULT NULL,
  PRIMARY KEY (`Zdroj`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/
