#verze
CREATE TABLE `%0:s` (
  `id` int(11) NOT NULL,
  `stravne` varchar(20) DEFAULT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/