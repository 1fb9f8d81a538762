// Definitions arrive with the change that builds this unit.
