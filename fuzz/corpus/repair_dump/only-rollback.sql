ROLLBACK; -- due to errors
