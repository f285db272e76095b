-- Players, their runs and the queue the verification workers take runs from.
CREATE TABLE players (
    id          bigserial PRIMARY KEY,
    name        text NOT NULL,
    -- Only a hash of the token is kept: a copy of the database gives nobody a player's token.
    token_hash  bytea NOT NULL UNIQUE,
    created_at  timestamptz NOT NULL DEFAULT now()
);
-- Names are unique ignoring case in every script: ICU's case mapping (not the cluster's locale),
-- upper then lower so that σ and ς, ß and ss meet as case folding has them.
CREATE UNIQUE INDEX players_name_key ON players (lower(upper(name COLLATE "und-x-icu")));

CREATE TABLE runs (
    id            bigserial PRIMARY KEY,
    player_id     bigint NOT NULL REFERENCES players (id),
    replay        bytea NOT NULL,
    -- sha256 of the run's identity (the play without the fields that do not change it).
    identity_hash bytea NOT NULL UNIQUE,
    -- From the file's header when it could be read; the board a verified run is ranked on.
    course        smallint,
    stage         smallint,
    state         text NOT NULL DEFAULT 'pending' CHECK (state IN ('pending', 'verified', 'rejected')),
    reason        text,
    -- The server's own result of playing the run; NULL until it was played.
    total         bigint,
    seconds       integer,
    life          integer,
    submitted_at  timestamptz NOT NULL DEFAULT now(),
    verified_at   timestamptz,
    CHECK (state <> 'verified' OR (total IS NOT NULL AND course IS NOT NULL AND stage IS NOT NULL))
);
CREATE INDEX runs_pending ON runs (id) WHERE state = 'pending';
CREATE INDEX runs_board ON runs (course, stage, player_id, total DESC, seconds DESC, life DESC, verified_at, id)
    WHERE state = 'verified';

-- Every new run wakes the workers of every server on this database.
CREATE FUNCTION runs_notify() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    PERFORM pg_notify('kestovar_runs', '');
    RETURN NULL;
END;
$$;
CREATE TRIGGER runs_notify AFTER INSERT ON runs FOR EACH STATEMENT EXECUTE FUNCTION runs_notify();
