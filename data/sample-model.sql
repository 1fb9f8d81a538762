-- A sample model: four steps of a small batch process, with their text
-- recipes, row details, variables per state, equipment, equipment states and
-- scale-invariant operation sets.
--
-- The file holds data only. zrdataio::useInMemoryModel lays out the schema of
-- an empty model store first and then runs this text, so the file loads into
-- an empty in-memory database by itself; to make a store file from it, run it
-- on a store that zrdataio::createEmptyModel made.
--
-- IDs are chosen to be read at a glance:
--   steps 1, 2, 3, 4;
--   unit procedures 100, 200, ... (hundreds);
--   operations: the unit procedure's number plus 1, 2, ... (101, 102, 201, ...);
--   "Start Parallel" rows 9000 + 100 x step + block number (9101, 9102, ...);
--   equipment 501 to 505; equipment states 1 to 4; variable states 1 to 3.
-- Material IDs 101, 102, 103 are those of the sample materials database
-- (Water, Ethanol, Sodium Chloride).

BEGIN;

-- The steps' names, as `zrshared steps` shows them.
INSERT INTO steps (step_id, name) VALUES
    (1, 'Reaction'), (2, 'Work-up'), (3, 'Isolation'), (4, 'Packaging');

-- Step 1, Reaction. Unit procedure 100 holds a block of two series that opens
-- right after operation 101; unit procedure 200 holds a block of three series
-- whose second series holds a block nested right after operation 203.
INSERT INTO text_recipe_rows (step_id, position, row_id, row_type, hidden) VALUES
    (1,  1,  100, 'Unit Procedure', 0),
    (1,  2,  101, 'Operation',      0),
    (1,  3, 9101, 'Start Parallel', 0),
    (1,  4,   -1, 'Series',         0),
    (1,  5,  102, 'Operation',      0),
    (1,  6,  103, 'Operation',      0),
    (1,  7,   -1, 'Series',         0),
    (1,  8,  104, 'Operation',      0),
    (1,  9,   -1, 'End Parallel',   0),
    (1, 10,  105, 'Operation',      0),
    (1, 11,  106, 'Operation',      1),
    (1, 12,  200, 'Unit Procedure', 0),
    (1, 13,  201, 'Operation',      0),
    (1, 14, 9102, 'Start Parallel', 0),
    (1, 15,   -1, 'Series',         0),
    (1, 16,  202, 'Operation',      0),
    (1, 17,   -1, 'Series',         0),
    (1, 18,  203, 'Operation',      0),
    (1, 19, 9103, 'Start Parallel', 0),
    (1, 20,   -1, 'Series',         0),
    (1, 21,  204, 'Operation',      0),
    (1, 22,   -1, 'Series',         0),
    (1, 23,  205, 'Operation',      0),
    (1, 24,   -1, 'End Parallel',   0),
    (1, 25,   -1, 'Series',         0),
    (1, 26,  206, 'Operation',      0),
    (1, 27,   -1, 'End Parallel',   0),
    (1, 28,  207, 'Operation',      0);

-- Step 2, Work-up. Unit procedures 300 and 400 run side by side; 400 holds an
-- Or block. Unit procedure 500 holds a block whose first series opens with a
-- nested block right after its "Series" row; its second series starts with a
-- hidden operation.
INSERT INTO text_recipe_rows (step_id, position, row_id, row_type, hidden) VALUES
    (2,  1, 9201, 'Start Parallel', 0),
    (2,  2,   -1, 'Series',         0),
    (2,  3,  300, 'Unit Procedure', 0),
    (2,  4,  301, 'Operation',      0),
    (2,  5,  302, 'Operation',      0),
    (2,  6,   -1, 'Series',         0),
    (2,  7,  400, 'Unit Procedure', 0),
    (2,  8,  401, 'Operation',      0),
    (2,  9,   -1, 'Start Or',       0),
    (2, 10,  402, 'Operation',      0),
    (2, 11,  403, 'Operation',      0),
    (2, 12,   -1, 'End Or',         0),
    (2, 13,   -1, 'End Parallel',   0),
    (2, 14,  500, 'Unit Procedure', 0),
    (2, 15,  501, 'Operation',      0),
    (2, 16, 9202, 'Start Parallel', 0),
    (2, 17,   -1, 'Series',         0),
    (2, 18, 9203, 'Start Parallel', 0),
    (2, 19,   -1, 'Series',         0),
    (2, 20,  502, 'Operation',      0),
    (2, 21,   -1, 'Series',         0),
    (2, 22,  503, 'Operation',      0),
    (2, 23,   -1, 'End Parallel',   0),
    (2, 24,  504, 'Operation',      0),
    (2, 25,   -1, 'Series',         0),
    (2, 26,  505, 'Operation',      1),
    (2, 27,  506, 'Operation',      0),
    (2, 28,   -1, 'End Parallel',   0);

-- Step 3, Isolation: a plain sequence with a hidden unit procedure.
INSERT INTO text_recipe_rows (step_id, position, row_id, row_type, hidden) VALUES
    (3, 1, 600, 'Unit Procedure', 0),
    (3, 2, 601, 'Operation',      0),
    (3, 3, 602, 'Operation',      0),
    (3, 4, 700, 'Unit Procedure', 1),
    (3, 5, 701, 'Operation',      1),
    (3, 6, 800, 'Unit Procedure', 0),
    (3, 7, 801, 'Operation',      0);

-- Step 4, Packaging: three filling lines side by side, shown at unit-procedure
-- level with their operations folded away (hidden), so that each unit
-- procedure ends its series; the third line runs two unit procedures in turn.
INSERT INTO text_recipe_rows (step_id, position, row_id, row_type, hidden) VALUES
    (4,  1, 9401, 'Start Parallel', 0),
    (4,  2,   -1, 'Series',         0),
    (4,  3,  900, 'Unit Procedure', 0),
    (4,  4,  901, 'Operation',      1),
    (4,  5,   -1, 'Series',         0),
    (4,  6, 1000, 'Unit Procedure', 0),
    (4,  7, 1001, 'Operation',      1),
    (4,  8,   -1, 'Series',         0),
    (4,  9, 1100, 'Unit Procedure', 0),
    (4, 10, 1200, 'Unit Procedure', 0),
    (4, 11, 1201, 'Operation',      1),
    (4, 12,   -1, 'End Parallel',   0);

INSERT INTO text_recipe_row_details
    (step_id, row_type, row_id, description, second_text, first_number, second_number,
     sequence_number, breakpoint) VALUES
    (1, 'Unit Procedure', 100, 'Charge and react', 'R-101', 1, 3, 1, 0),
    (1, 'Operation',      101, 'Charge water', 'R-101', 1, 1, 2, 0),
    (1, 'Operation',      102, 'Charge ethanol', 'R-101', 2, 1, 3, 0),
    (1, 'Operation',      103, 'Heat to reflux', 'R-101', 2, 2, 4, 1),
    (1, 'Operation',      104, 'Start agitator', 'R-101', 3, 1, 5, 0),
    (1, 'Operation',      105, 'React', 'R-101', 4, 1, 6, 1),
    (1, 'Operation',      106, 'Sample (retired)', '', -1, -1, NULL, NULL),
    (1, 'Start Parallel', 9101, 'Charge while agitating', '', 2, -1, NULL, NULL),
    (1, 'Unit Procedure', 200, 'Cool and hold', 'R-102', 2, 3, 7, 0),
    (1, 'Operation',      201, 'Transfer to R-102', 'R-102', 1, 1, 8, 0),
    (1, 'Operation',      207, 'Hold', 'R-102', 5, 1, 14, 0),
    (2, 'Unit Procedure', 300, 'Filter', 'CF-301', 1, 1, 1, 0),
    (2, 'Unit Procedure', 400, 'Wash', 'TK-201', 1, 2, 2, 0),
    (2, 'Operation',      402, 'Wash with water', 'TK-201', 2, 1, 5, 0),
    (2, 'Operation',      403, 'Wash with ethanol', 'TK-201', 2, 2, 6, 0),
    (3, 'Unit Procedure', 600, 'Dry', 'DR-401', 1, 1, 1, 0),
    (3, 'Operation',      601, 'Load dryer', 'DR-401', 1, 1, 2, 0),
    (3, 'Operation',      602, 'Dry under vacuum', 'DR-401', 2, 1, 3, 1);

-- Variables. Every validation rule 0 to 10 appears: 0 free text, 1 free text
-- (a new variable's rule), 2 number > 0 with unit, 3 number >= 0 with unit,
-- 4 temperature, 5 fraction between 0 and 1, 6 any number, 7 number > 0,
-- 8 material, 9 equipment, 10 pressure. State 2 holds two signatures with the
-- variable ID 13 and an initial value for the variable 99, which has no
-- signature.
INSERT INTO variable_signatures
    (state_id, position, variable_id, name, validation_rule, uom_basis, drop_down_choices) VALUES
    (1, 1,  1, 'Charge Order',       0, '',            'Water first;Ethanol first'),
    (1, 2,  2, 'Operator Comment',   1, '',            ''),
    (1, 3,  3, 'Charge Mass',        2, 'Mass',        ''),
    (1, 4,  4, 'Heel Volume',        3, 'Volume',      ''),
    (1, 5,  5, 'Charge Temperature', 4, 'Temperature', ''),
    (1, 6,  8, 'Charged Material',   8, '',            ''),
    (1, 7,  9, 'Charge Vessel',      9, '',            ''),
    (1, 8, 10, 'Vessel Pressure',   10, 'Pressure',    ''),
    (2, 1,  5, 'Reaction Temperature', 4, 'Temperature', ''),
    (2, 2,  6, 'Conversion',           5, '',            ''),
    (2, 3,  7, 'Heat of Reaction',     6, '',            ''),
    (2, 4, 11, 'Time Factor',          7, '',            ''),
    (2, 5, 12, 'Agitator Speed',       2, 'Rotation',    ''),
    (2, 6, 13, 'Solvent',              8, '',            ''),
    (2, 7, 13, 'Solvent (second)',     8, '',            ''),
    (3, 1, 14, 'Destination Vessel',   9, '',            ''),
    (3, 2, 15, 'Transfer Line',        0, '',            'L-11;L-12;L-13'),
    (3, 3, 16, 'Salt',                 8, '',            ''),
    (3, 4, 17, 'Transfer Pressure',   10, 'Pressure',    ''),
    (3, 5, 18, 'Line Flush Volume',    3, 'Volume',      '');

INSERT INTO variable_initial_values
    (state_id, position, variable_id, string_value, double_value, uom, long_value) VALUES
    (1, 1,  1, 'Water first', NULL,  '',       -1),
    (1, 2,  2, 'None',        NULL,  '',       -1),
    (1, 3,  3, '',            500,   'kg',     -1),
    (1, 4,  4, '',            0,     'L',      -1),
    (1, 5,  5, '',            25,    'C',      -1),
    (1, 6,  8, '',            NULL,  '',       101),
    (1, 7,  9, '',            NULL,  '',       501),
    (1, 8, 10, '',            0.5,   'bar(g)', -1),
    (2, 1,  5, '',            78.3,  'C',      -1),
    (2, 2,  6, '',            0.95,  '',       -1),
    (2, 3,  7, '',            -45.2, '',       -1),
    (2, 4, 11, '',            1.5,   '',       -1),
    (2, 5, 12, '',            120,   'rpm',    -1),
    (2, 6, 13, '',            NULL,  '',       102),
    (2, 7, 99, '',            42,    '',       -1),
    (3, 1, 14, '',            NULL,  '',       503),
    (3, 2, 15, 'L-12',        NULL,  '',       -1),
    (3, 3, 16, '',            NULL,  '',       103),
    (3, 4, 17, '',            1.2,   'bar(g)', -1),
    (3, 5, 18, '',            15,    'L',      -1);

INSERT INTO equipment (equipment_id, tag) VALUES
    (501, 'R-101'),
    (502, 'R-102'),
    (503, 'TK-201'),
    (504, 'CF-301'),
    (505, 'DR-401');

INSERT INTO equipment_states (state_id, name) VALUES
    (1, 'Clean'),
    (2, 'Dirty'),
    (3, 'In Use'),
    (4, 'Out of Service');

-- Scale-invariant sets, one per step (the set ID is the step ID). The
-- previous set of step 2 is stored and empty; step 3 has no previous set.
INSERT INTO scale_invariant_sets (set_kind, set_id) VALUES
    ('current', 1), ('current', 2), ('current', 3),
    ('previous', 1), ('previous', 2);

INSERT INTO scale_invariant_members
    (set_kind, set_id, position, operation_id, operation_name) VALUES
    ('current',  1, 1, 101, 'Charge water'),
    ('current',  1, 2, 105, 'React'),
    ('current',  1, 3, 201, 'Transfer to R-102'),
    ('current',  2, 1, 301, ''),
    ('current',  2, 2, 502, ''),
    ('current',  3, 1, 602, 'Dry under vacuum'),
    ('previous', 1, 1, 101, 'Charge water'),
    ('previous', 1, 2, 105, 'React');

COMMIT;
