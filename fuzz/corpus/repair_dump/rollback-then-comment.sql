BEGIN TRANSACTION;
INSERT INTO login VALUES(1,'a');
ROLLBACK; -- due to errors
-- trailing comment
