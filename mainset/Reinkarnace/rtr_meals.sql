#rtr_meals
CREATE TABLE `%0:s` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `chod_id` int(11) NOT NULL DEFAULT 0,
  `symbol` varchar(2) DEFAULT NULL,
  `nazev` varchar(30) DEFAULT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/