#pragma once
// TSelRegistro: the suite's record picker. The host gives it a SELECT, column titles and the
// key fields and calls Execute: the picker (optionally) checks the user's function right,
// runs the query (inactive records hidden on maintenance screens, converted for SQL Server
// drivers), shows the rows in TfrmFindRegistro and returns the chosen keys in Selecionados.
//
//   TSelRegistro sel;
//   sel.SetConnection(conexao);
//   sel.SetCommandText("select COD_TRANSACAO, DES_TRANSACAO from FAT_TRANSACAO");
//   sel.Columns().Add("Cód.", 3, "");
//   sel.Columns().Add("Descrição", 43, "");
//   sel.SetCampoChave("Cód.");            // field names are the normalised titles
//   sel.SetChaveTipoString(true);
//   sel.SetSelecionados("'1','5'");       // pre-ticked
//   if (sel.Execute()) use(sel.Selecionados());   // "'1','5','7'"
//
// Result format: the keys of the chosen rows joined by SeparadorRegistros (","), the parts
// of a composite key joined by SeparadorCampos (";"); with ChaveTipoString each key is
// quoted for SQL ('...', inner apostrophes doubled). ListaSelecionados has one key per line
// (composite parts joined by "<|>", unquoted).

#include "app/Texto.h"
#include "db/TiposDataSet.h"
#include "ui/CamposColumns.h"

#include <QJsonObject>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class TClientDataSet;
class TSQLConnection;
class TfrmFindRegistro;

// Answers whether a user holds a numbered function right. The general module supplies its
// own; without one the picker asks GER_FUNCAO_USUARIO on its connection.
using TVerificaPermissao = std::function<bool(int iUsuario, int iFuncao)>;

// The picker's settings as a plain object (for a host that shows the selection elsewhere).
class TPropriedadesSelResgistro
{
public:
  TPropriedadesSelResgistro();
  ~TPropriedadesSelResgistro();
  int Indice = 0;
  QString CommandText;
  QString SeparadorRegistros;
  QString CampoChave;
  QString Caption;
  bool MultiplaEscolha = false;
  bool ChaveTipoString = false;
  QString CampoDescricao;
  QString SeparadorCampos;
  QString Selecionados;
  std::unique_ptr<TClientDataSet> ListaSelecao; // the query's rows
  std::unique_ptr<TClientDataSet> ListaColunas;
  // One member per field, named as the field; datasets as arrays of row objects.
  QJsonObject ToJson(bool SomenteLinhaDataSet = false) const;
};

class TSelRegistro : public QObject
{
  Q_OBJECT
public:
  explicit TSelRegistro(QObject* pOwner = nullptr);
  ~TSelRegistro() override;

  TSQLConnection* Connection() const { return fConnection; }
  void SetConnection(TSQLConnection* p) { fConnection = p; }
  QString CommandText() const { return fCommandText; }
  void SetCommandText(const QString& s) { fCommandText = s; }
  QString Caption() const { return fCaption; }
  void SetCaption(const QString& s) { fCaption = s; }
  QString Tecnologia() const { return fTecnologia; }
  void SetTecnologia(const QString& s) { fTecnologia = s; }
  QString BancoDados() const { return fBancoDados; }
  void SetBancoDados(const QString& s) { fBancoDados = s; }
  bool MultiplaEscolha() const { return fMultiplaEscolha; }
  void SetMultiplaEscolha(bool b) { fMultiplaEscolha = b; }
  bool ChaveTipoString() const { return fChaveTipoString; }
  void SetChaveTipoString(bool b) { fChaveTipoString = b; }
  QString Selecionados() const { return fSelecionados; }
  void SetSelecionados(const QString& s) { fSelecionados = s; }
  QString DescSelecionados() const { return fDescSelecionados; }
  void SetDescSelecionados(const QString& s) { fDescSelecionados = s; }
  QString SeparadorCampos() const { return fSeparadorCampo; }
  void SetSeparadorCampos(const QString& s) { fSeparadorCampo = s; }
  QString SeparadorRegistros() const { return fSeparadorRegistro; }
  void SetSeparadorRegistros(const QString& s) { fSeparadorRegistro = s; }
  int FuncaoPermissao() const { return fFuncaoPermissao; }
  void SetFuncaoPermissao(int i) { fFuncaoPermissao = i; }
  int Usuario() const { return fUsuario; }
  void SetUsuario(int i) { fUsuario = i; }
  TCamposColumns& Columns() { return fColumns; }
  void SetColumns(const TCamposColumns& c) { fColumns = c; }
  int Indice() const { return fIndice; }
  void SetIndice(int i) { fIndice = i; }
  // Field names are stored with accents replaced (they name the normalised titles).
  QString CampoChave() const { return fCampoChave; }
  void SetCampoChave(const QString& s);
  QString CampoDescricao() const { return fCampoDescricao; }
  void SetCampoDescricao(const QString& s);
  QString CamposOrdenacao() const { return fCamposOrdenacao; }
  void SetCamposOrdenacao(const QString& s);
  bool SoPesquisa() const { return fSoPesquisa; }
  void SetSoPesquisa(bool b) { fSoPesquisa = b; }
  int Largura() const { return fLargura; }
  void SetLargura(int i) { fLargura = i; }
  int Idioma() const { return fIdioma; }
  void SetIdioma(int i) { fIdioma = i; }
  const QStringList& ListaSelecionados() const { return fListaSelecionados; }
  // With multiple choice, the keys of Selecionados that no row of the last Execute held (they are
  // not among the keys chosen), as SeparaChaves gives them.
  const QStringList& PreSelecaoNaoEncontrada() const { return fPreSelecaoNaoEncontrada; }

  // Right check; unset: the picker's own query on GER_FUNCAO_USUARIO.
  TVerificaPermissao VerificaPermissao;
  // Declared for a host that shows the selection elsewhere; Execute does not raise it.
  std::function<QString(TPropriedadesSelResgistro*)> ExecutaSelRegistro;
  // Called with the dialog just before it is shown (hosts adjust it; tests answer it).
  std::function<void(TfrmFindRegistro*)> AntesDeExibir;

  // True when the user confirmed, or when the search-only mode ran; False when cancelled or
  // the right is missing. With pRealizarPesquisa False the rows of the last BuscaRegistro are
  // used. Query errors raise EDatabaseError.
  bool Execute(bool pRealizarPesquisa = true);
  // Runs the query and answers the settings with its rows; the caller owns the object.
  std::unique_ptr<TPropriedadesSelResgistro> BuscaRegistro();

  // The keys of a Selecionados text ("'1','5'" or "1.2, 3.4"), composite parts joined by "<|>".
  QStringList SeparaChaves(const QString& sSelecionados) const;
  // The Selecionados text of a list of keys.
  QString MontaSelecionados(const QStringList& lChaves) const;

private:
  void AplicaRotaPadrao();
  bool TemPermissao();
  void AbreConsulta();

  TSQLConnection* fConnection = nullptr;
  QString fCommandText;
  QString fCaption = QStringLiteral("Selecione um Registro");
  QString fTecnologia;
  QString fBancoDados;
  bool fMultiplaEscolha = true;
  bool fChaveTipoString = false;
  QString fSelecionados;
  QString fDescSelecionados;
  QString fSeparadorCampo = QStringLiteral(";");
  QString fSeparadorRegistro = QStringLiteral(",");
  int fFuncaoPermissao = 0;
  int fUsuario = 0;
  TCamposColumns fColumns;
  int fIndice = 0;
  QString fCampoChave;
  QString fCampoDescricao;
  QString fCamposOrdenacao;
  bool fSoPesquisa = false;
  int fLargura = 411;
  int fIdioma = 1;
  QStringList fListaSelecionados;
  QStringList fPreSelecaoNaoEncontrada;
  // Rows of the last query (the route's query dataset), until Execute has used them.
  TPacoteDados pacPvConsulta;
  bool bPvConsultaAberta = false;
};
