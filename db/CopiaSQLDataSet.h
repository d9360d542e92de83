#pragma once
// Copy of an open SQL dataset into a new in-memory dataset.

#include "db/ClientDataSet.h"
#include "db/SQLDataSet.h"

#include <memory>

// Creates a new in-memory dataset in cdsDestino (owned by the caller) with one field per field
// of sdsOrigem (same name, data type and size) and every row of sdsOrigem, from its first to its
// end (a source that has moved runs its statement again); the copy is open on its first row and
// its rows are its data, not pending changes. Any error gives False; cdsDestino may then hold a
// dataset without rows, which the caller frees.
bool CopiaSQLDataSetParaCds(std::unique_ptr<TClientDataSet>& cdsDestino, TSQLDataSet& sdsOrigem);
