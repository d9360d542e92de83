#pragma once
// TfrmBuscaDiretorioExportacao: the window in which the user names an export file (the
// general-functions exports, the report module, the general module's text export): the same
// path edit, browse button, OK and Cancelar as the grid's export window, always in Portuguese,
// the save dialog offering every file ("*.*"). The host reads edtArquivo after OK; what an
// empty name means is the host's decision.

#include "ui/BuscaDirExp.h"

class TfrmBuscaDiretorioExportacao : public TBuscaDirExp
{
  Q_OBJECT
public:
  explicit TfrmBuscaDiretorioExportacao(QWidget* pPai = nullptr);

  QGroupBox* GroupBox2; // the group of the file name

  void btnExploraClick() override;

protected:
  void showEvent(QShowEvent* pEvento) override;
};
