#pragma once
// Every field of a document model as text lines "path=value", in a fixed order, so that two
// models can be compared field by field (lists as path[i]). Numbers with six decimals.

#include "fiscal/model/NotaFiscalEletronica.h"

#include <QStringList>

QStringList DescreveNota(const TNotaFiscalEletronica& Nota);
