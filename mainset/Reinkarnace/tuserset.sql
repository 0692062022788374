#tuserset
CREATE TABLE `%0:s` (
  `UserSet_Id` int(11) NOT NULL AUTO_INCREMENT,
  `U_id` int(11) NOT NULL DEFAULT 0,
  PRIMARY KEY (`UserSet_Id`),
  UNIQUE KEY `ixUser` (`U_id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/