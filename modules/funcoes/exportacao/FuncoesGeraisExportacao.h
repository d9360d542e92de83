#pragma once
// Exports of the general-functions module's client half (TdmFuncoesGerais, FuncoesGerais.h): report
// text and its field selection, fixed-width text layouts and the payroll movement export, and the
// grid, chart, spreadsheet and filter-description operations.

#include "modules/funcoes/FuncoesGeraisParte.h"
#include "modules/funcoes/exportacao/PellamAPI.h"

#include <functional>

class QAbstractButton;
class QDialog;
class QWidget;
class TDataSource;
class TcxCustomGridView;
class TcxGridDBChartView;
class TcxGridTableView;
class TdxGridReportLink;
class TfrmBuscaDiretorioExportacao;
class TfrmBuscaUmRegistro;
struct TcxCanvas;
struct TcxGridTableDataCellViewInfo;

class TFuncoesGeraisExportacao : public virtual TParteFuncoes
{
public:
  // Field lists: the chosen names, each in single quotes, joined by commas ('A','B'); "Cancelou"
  // after the user cancelled the choice (no field matches it).
  QString CamposTabelaMaster;
  QString CamposTabelaDetalhe;
  // File of the master-only export with two arguments; blank: the export folder or the dialog.
  QString CaminhoeNomeArquivo;
  // Positions the detail dataset on the first detail row of the current master row.
  using TFuncaoCarregaTabelaDetalhe = std::function<void()>;
  TFuncaoCarregaTabelaDetalhe vGetFuncaoCarregaTabelaDetalhe;
  // Data source of cdsCamposArquivo.
  TDataSource* DtsCamposArquivo = nullptr;
  void CriaDatasetCamposArquivo();
  void SelecionaCamposArquivo(TClientDataSet* dtsTabela, bool TabelaMaster, const QString& NomeTabela);
  // Master-detail export: the export folder's file, else the name asked in the dialog.
  void GeraTextoRelatorios(TClientDataSet* dtsTabelaMaster, bool TabelaDetalhe, TClientDataSet* dtsTabelaDetalhe,
                           const TFuncaoCarregaTabelaDetalhe& FuncaoCarregaTabelaDetalhe);
  // Master-only export into CaminhoeNomeArquivo when it is set; a file that cannot be created
  // is told ([Erro 2633]) and ends the export with EOperacaoCancelada.
  void GeraTextoRelatorios(TClientDataSet* dtsTabelaMaster, bool TabelaDetalhe);
  // Master-only export; PedeNomeArquivo (or no export folder) asks for the name.
  void GeraTextoRelatorios(TClientDataSet* dtsTabelaMaster, bool TabelaDetalhe, bool PedeNomeArquivo);
  // How the field-choice dialog and the export-file dialog are shown (modally); tests answer them.
  std::function<int(TfrmBuscaUmRegistro&)> ExibeSelecaoCampos;
  std::function<int(TfrmBuscaDiretorioExportacao&)> ExibeArquivoExportacao;

  // ---- fixed-width text layouts and the payroll movement export (exportacao/)
  ILayoutTXTPtr CriaLayoutTXT(const QString& Separador) const { return std::make_shared<TLayoutTxt>(Separador); }
  ILayoutTXTPtr CriaLayoutTXTPellam() const { return ::CriaLayoutTXTPellam(); }
  IPellamAPIPtr CriaPellamAPI() const { return std::make_shared<TPellamAPI>(*pPvAplicacao, *pPvConexao); }

  // ---- grid, chart, spreadsheet and filter-description operations (exportacao/)
  // cdsParametrosRel emptied and filled with the filters the user filled in on the form: one
  // row (NOME_CAMPO, VALOR_CAMPO) per control of the container and its inner containers whose
  // help keyword (the widget property "HelpKeyword") names it.
  void ExportaFiltro(QWidget* PForm, QWidget* PPai);
  // cdsPlanilhaExcel (re)created empty and open, and one cell appended (a sheet and cell
  // already present raise EDatabaseError, the row not added). Rows are kept in sheet and cell
  // order.
  void CriaDatasetPlanilhaExcel();
  void GravaDatasetPlanilhaExcel(const QString& PWorkSheet, const QString& PCelula, const QString& PValor,
                                 const QString& PAlinhamento, int PCor, bool PNegrito, const QString& PNomeFonte,
                                 int PTamanhoFonte, int PCorFonte, bool PBorda, bool PMerge,
                                 const QString& PVersaoPlanilha);
  // The grid's rows (all of them, the visible columns in their order, numbers as numbers) as a
  // spreadsheet (.xlsx) named pArquivo with the extension "xlsx"; opened when pAbreAuto and the
  // user has the right 269. Rows past what a sheet holds go on in further sheets, each under the
  // titles, and the user is told so; a cell the library refuses (a text longer than a cell holds)
  // refuses the spreadsheet, naming it. Answers the file written (empty, after the warning, when
  // the name is not a plain file name in an existing folder).
  QString ExportaGridExcel(const QString& pArquivo, TcxGridTableView* pView, bool pAbreAuto);
  // Standard page header and footer of a printed grid.
  void PadraoRelatorio(TdxGridReportLink* pLink, const QString& pTitulo, const QString& pUsuario,
                       const QString& pEmpresa, const QString& pRevenda, const QString& pFiltro1,
                       const QString& pFiltro2, const QString& pFiltro3, const QString& pFiltro4,
                       const QString& pFiltro5);
  // The same, then the preview (modal); a chart is adjusted to the page during the preview.
  void ImprimeGridGrafico(TdxGridReportLink* pLink, TcxCustomGridView* pLevelChart, const QString& pTitulo,
                          const QString& pUsuario, const QString& pEmpresa, const QString& pRevenda,
                          const QString& pFiltro1, const QString& pFiltro2, const QString& pFiltro3,
                          const QString& pFiltro4, const QString& pFiltro5);
  // The font colour of a cell by the days in stock held in column pColuna of its record;
  // a column outside the record raises std::out_of_range.
  void CorDiasEstoque(int pColuna, const TcxGridTableDataCellViewInfo& pAViewInfo, TcxCanvas& pACanvas) const;
  // The panel shown alone in a modal dialog, then given back to its parent, hidden.
  void AbreFormLegenda(const QString& pCaption, QWidget* pPanel);
  std::function<int(QDialog&)> ExibeFormLegenda;
  // Shows the chart view in its grid and chooses the series: 0 "_VLR", 1 "_QTD", 2 "_PER", 3 all.
  void ConfiguraGrafico(TcxGridDBChartView* pLevel, int pItem);
  // Series pContador shown when its field name contains pTipo, hidden otherwise.
  void TipoGrafico(const QString& pTipo, int pContador, TcxGridDBChartView* pView);
  // "spdExpande" expands every group of the view, "spdAgrupa" collapses them; others nothing.
  void AgrupaExpandeGrid(QAbstractButton* pBotao, TcxGridTableView* pView);
  // The field of the last sorted column in column order ("A"/"D" and IndiceDefault True); empty,
  // and the out values untouched, without a sorted column.
  QString RetornarIndiceCxGridZEP(QString& AscDesc, bool& IndiceDefault, TcxGridTableView* Grade) const;
};
