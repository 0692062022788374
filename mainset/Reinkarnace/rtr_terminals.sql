#rtr_terminals
CREATE TABLE `%0:s` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `cislo` int(11) NOT NULL DEFAULT 0,
  `nazev` varchar(30) DEFAULT NULL,
  `typ` smallint(6) NOT NULL DEFAULT 0,
  `messe_id` int(11) NOT NULL DEFAULT 0,
  `zdrojobj_id` int(11) NOT NULL DEFAULT 0,
  `aktivni` smallint(6) NOT NULL DEFAULT 1,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/