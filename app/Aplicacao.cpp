/*
 * Builds the application object with its start-up defaults, reports its messages, classifies the
 * dealership's brand and composes the names of the configuration files. The constructor's values
 * hold until the configuration readers or the setters replace them. Brand answers are computed
 * afresh from the Marca and TipoMarca texts on each call, whereas OrvaneQV is stored and
 * recomputed by SetMarca.
 */
#include "app/Aplicacao.h"

#include "app/LogTexto.h"
#include "app/SenhaBD.h"

#include <QCoreApplication>

TAplicacao* Aplicacao = nullptr;

TAplicacao::TAplicacao(QObject* AOwner) : QObject(AOwner)
{
  // Without a QCoreApplication the folder stays empty until DefinePastaExecutavel supplies one.
  if (QCoreApplication::instance())
    sPvPastaExecutavel = QCoreApplication::applicationDirPath();

  fDataProcessamento = QDate::currentDate();
  fPosicaoForm = 30;
  fPctMaxMemoriaUsada = 85;
  fIdioma = 1;
  fRevendaMontadora = QStringLiteral("N");
  fRedirecionador = QStringLiteral("N");
  fUsuarioOracle = QStringLiteral("ZEP");
  // The same -1 results from a "[TEMPO_LOCK]" line whose value is not an integer.
  fTempoLock = -1;
  fCaixaUsuarioRevenda = -1;
  fImpressoraUsuarioRomaneio = -1;
  fVersaoOracle = 12.0;
  fReleaseBD = QStringLiteral("0");
  fVersaoZIR = QStringLiteral("7.0");
  fDirArquivosWebPadrao = QStringLiteral("DocumentosWeb/");
  // Stays in force unless senhabd.dat in the update folder decodes to another password.
  fSenhadoBanco = SenhaBancoPadrao();
  fPodeAtualizarIcone = true;
  TraduzGrade();

  fMarcaCherry = {QStringLiteral("CHE"), QStringLiteral("CH"), QStringLiteral("CHER"), QStringLiteral("CAOA")};
  fMarcaHyundai = {QStringLiteral("HYU"), QStringLiteral("HYUN"), QStringLiteral("HYD"), QStringLiteral("HMB")};

  RelerParametros_GERProjeto();
}

QString TAplicacao::ArquivoLogEis() const { return sPvPastaExecutavel + QStringLiteral("/logeis.txt"); }

void TAplicacao::ReportaMensagem(const QString& sMensagem, TMsgDlgType Tipo)
{
  // Hidden mode opens no dialog to wait on; the log line does not carry Tipo.
  if (fOcultoZIR)
    GravaLogTexto(ArquivoLogEis(), sMensagem);
  else
    MensagemDlg(sMensagem, Tipo, mbOK, 0);
}

void TAplicacao::SetMarca(const QString& Valor)
{
  fMarca = Valor;
  // Reads TipoMarca as it is now, so set that first: "QV" followed by a later SetTipoMarca("A")
  // leaves the flag False.
  fOrvaneQV = (fMarca == QLatin1String("QV") && fTipoMarca == QLatin1String("A")) || fMarca == QLatin1String("AUDI");
}

// A value given here lasts only until the next SetMarca.
void TAplicacao::SetOrvaneQV(bool Valor) { fOrvaneQV = Valor || fMarca == QLatin1String("AUDI"); }

QString TAplicacao::APITrovDMS() const { return fURL_API_TROV.isEmpty() ? fAPITrovDMS : fURL_API_TROV; }

TMarca TAplicacao::Get_Marca() const
{
  static const struct
  {
    const char* sCodigo;
    TMarca Marca;
  } Tabela[] = {
      {"LEAP", tmFiat},     {"FIAT", tmFiat},  {"MBB", tmMercedes}, {"GM", tmGM},     {"HYUN", tmHyundai},
      {"NISS", tmNissan},   {"NIS", tmNissan}, {"VRCK", tmVarrick}, {"AUDI", tmAudi}, {"JEEP", tmJeep},
      {"CHRY", tmChrysler}, {"QV", tmQuorbel}, {"BYD", tmBYD},      {"CHER", tmCHER}, {"CH", tmCH},
      {"CAOA", tmCAOA},     {"CHE", tmCHE},
  };
  // Whole codes are compared after trimming and upper-casing: " cher " gives tmCHER, never tmCHE,
  // whatever the table's order.
  const QString sMarca = fMarca.trimmed().toUpper();
  for (const auto& Linha : Tabela)
    if (sMarca == QLatin1String(Linha.sCodigo))
      return Linha.Marca;
  return tmNone;
}

TTipoMarca TAplicacao::Get_TipoMarca() const
{
  const QString sTipo = fTipoMarca.trimmed().toUpper();
  if (sTipo == QLatin1String("Q"))
    return ttmMaquinas;
  if (sTipo == QLatin1String("A"))
    return ttmAutomoveis;
  if (sTipo == QLatin1String("C"))
    return ttmCaminhoes;
  if (sTipo == QLatin1String("M"))
    return ttmMotos;
  if (sTipo == QLatin1String("T"))
    return ttmTratores;
  if (sTipo == QLatin1String("P"))
    return ttmPostos;
  return ttmNone;
}

bool TAplicacao::Get_Marca(TMarca AMarca, TTipoMarca ATipoMarca) const
{
  // tmNone and ttmNone act as wildcards here: (tmNone, ttmCaminhoes) accepts every brand whose
  // kind is "C".
  return (AMarca == tmNone || AMarca == Get_Marca()) && (ATipoMarca == ttmNone || ATipoMarca == Get_TipoMarca());
}

// No wildcard here: ttmNone matches only an unrecognised kind.
bool TAplicacao::Get_TipoMarca(TTipoMarca ATipoMarca) const { return ATipoMarca == Get_TipoMarca(); }

// Accepts more codes than Get_Marca: "HMB" is True here but tmNone there.
bool TAplicacao::IsHyundai() const { return fMarcaHyundai.contains(fMarca, Qt::CaseInsensitive); }

QString TAplicacao::TabelaAGCO(TTipoTabela ATipoTabela) const
{
  // Every brand other than "FEND" gets the MAS tables.
  const bool bFendt = fMarca == QLatin1String("FEND");
  switch (ATipoTabela) {
  case tttTabelaDIn: return bFendt ? QStringLiteral("FEN_D_IN") : QStringLiteral("MAS_D_IN");
  case tttTabelaParametro: return QStringLiteral("AGC_PARAMETRO");
  case tttTabelaXML: return bFendt ? QStringLiteral("FEN_XML") : QStringLiteral("MAS_XML");
  }
  return {};
}

int MensagemDlgAplicacao(const QString& sMensagem, TMsgDlgType Tipo, TMsgDlgButtons Botoes, int iHelpCtx)
{
  const int iResultado = MensagemDlg(sMensagem, Tipo, Botoes, iHelpCtx);
  // Before start-up sets Aplicacao the dialog still works, but its text is not kept.
  if (Aplicacao)
    Aplicacao->SetMensagemWebService(sMensagem);
  return iResultado;
}

QString NomeArquivoIni(const QString& sPastaExecutavel) { return sPastaExecutavel + QStringLiteral("/orvane.ini"); }

QString NomeArquivoConexao(const QString& sLocalServidor) { return sLocalServidor + QStringLiteral("/conexao.dat"); }

QString NomeArquivoAtualizacao(const QString& sDirAtualizacao, const QString& sNome)
{
  // Avoids a doubled separator: "upd/" and "upd" both give "upd/memoria.txt".
  if (sDirAtualizacao.endsWith(u'\\') || sDirAtualizacao.endsWith(u'/'))
    return sDirAtualizacao + sNome;
  return sDirAtualizacao + u'/' + sNome;
}
