BEGIN;
rollback;
