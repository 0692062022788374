UPDATE tstravnici SET Cip_Id = 0 WHERE Stravnici_Id = %0:d
