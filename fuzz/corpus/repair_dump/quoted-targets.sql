BEGIN TRANSACTION;
INSERT INTO "odd name" VALUES(X'00');
INSERT INTO 'single' VALUES(1);
INSERT INTO [bracket] VALUES(2);
INSERT INTO "sqlite_stat1" VALUES('a','b','c');
INSERT INTO sqlite_sequence VALUES('datacache',2);
ROLLBACK; -- due to errors
