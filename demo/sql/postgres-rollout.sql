-- The reference back office's record of the updaters' reports: one row per
-- update run, as the updater sent it at the run's end, and the version the
-- back office published when it came. Run as the database owner (the back
-- office runs it at its start); safe to run again. The launcher's role gets
-- no right on it.

CREATE TABLE IF NOT EXISTS b2b_guncelleme_rapor (
    rapor_id  bigserial PRIMARY KEY,
    alindi    timestamptz NOT NULL DEFAULT now(),  -- when the report came
    firma     text NOT NULL,                       -- the updater's firm code
    onceki    text NOT NULL,                       -- the launcher's version before the run
    sonraki   text NOT NULL,                       -- and when it ended
    yayin     text NOT NULL,                       -- the version the run went for
    yol       text NOT NULL,                       -- exe, msi, or '' (ended before the road was known)
    kod       integer NOT NULL,                    -- the updater's exit code
    sure      integer NOT NULL                     -- seconds the run took
);
CREATE INDEX IF NOT EXISTS b2b_guncelleme_rapor_yayin ON b2b_guncelleme_rapor (yayin, alindi);
