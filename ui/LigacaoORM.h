#pragma once
// The link of an edit to a property of a table object: the binder that copies it
// (TTrovTabelaORM, ui/TrovTabelaORM.h) and the property's name. The edits that take part carry
// it: TTrovEditORM, TDatePicker, TEditNumero and TcxMoedaEdit.

#include <QString>

class TTrovTabelaORM;

struct TLigacaoORM
{
  TTrovTabelaORM* TabelaORM = nullptr; // not watched: it must outlive the edit
  QString NomeCampo;
};
