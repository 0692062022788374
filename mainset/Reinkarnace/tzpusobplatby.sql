#tzpusobplatby
CREATE TABLE `%0:s` (
  `ZpusobPlatby_Id` smallint(6) NOT NULL AUTO_INCREMENT,
  `ZpusobPlatbyTxt` varchar(30) DEFAULT NULL,
  `ZkrZ` varchar(4) DEFAULT NULL,
  `ZpusobPlatbyPoznamka` varchar(250) DEFAULT NULL,
  `ZpusobPlabtyHotovost` smallint(6) DEFAULT 0,
  `NextNum` int(11) NOT NULL DEFAULT 1,
  `Format` varchar(100) DEFAULT '',
  PRIMARY KEY (`ZpusobPlatby_Id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci/*	*/