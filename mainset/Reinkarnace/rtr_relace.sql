#rtr_relace
CREATE TABLE `%0:s` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `terminal_id` int(11) NOT NULL DEFAULT 0,
  `zacatek` datetime DEFAULT NULL,
  `konec` datetime DEFAULT NULL,
  `stav` smallint(6) NOT NULL DEFAULT 0,
  PRIMARY KEY (`id`),
  KEY `ixTerminal` (`terminal_id`,`zacatek`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/