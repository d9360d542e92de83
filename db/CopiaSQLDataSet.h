#pragma once
// Copy of an open SQL dataset into a new in-memory dataset.

#include "db/ClientDataSet.h"
#include "db/SQLDataSet.h"

#include <memory>

// Creates a new in-memory dataset in cdsDestino (owned by the caller) with one field per field
// of sdsOrigem (same name, data type and size) and the rows of sdsOrigem from its current row
// (the first, when it was just opened) to its end; the copy is open on its first row and its
// rows are its data, not pending changes. Any error gives False; cdsDestino may then hold a
// dataset without rows, which the caller frees.
bool CopiaSQLDataSetParaCds(std::unique_ptr<TClientDataSet>& cdsDestino, TSQLDataSet& sdsOrigem);
