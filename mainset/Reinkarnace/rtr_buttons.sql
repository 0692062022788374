#rtr_buttons
CREATE TABLE `%0:s` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `terminal_id` int(11) NOT NULL DEFAULT 0,
  `cislo` int(11) NOT NULL DEFAULT 0,
  `chod_id` int(11) NOT NULL DEFAULT 0,
  `text` varchar(20) DEFAULT NULL,
  PRIMARY KEY (`id`),
  KEY `ixTerminal` (`terminal_id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/