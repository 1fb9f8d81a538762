#pragma once

// Declarations arrive with the change that builds this unit.
