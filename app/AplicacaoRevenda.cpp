// Company, dealership and user data after sign-in: default dealership of the user, the
// processing-date check, the dealership's data, price policies and flags, password expiry
// and the federated sign-in look-ups.

#include "app/Aplicacao.h"

#include "app/ConsultaBanco.h"
#include "app/Datas.h"
#include "app/DialetoBanco.h"
#include "app/LogTexto.h"

#include <QDir>

#include <optional>
#include <stdexcept>
#include <tuple>

namespace {

// The suite's integer conversion of a typed code: blanks around it allowed, nothing else.
int StrToInt(const QString& sTexto)
{
  // toInt answers 0 for text it cannot convert, so only bOk tells a typed 0 from an error. " 12 "
  // gives 12; an empty text, "12a" or a number too large for int throws, and the message quotes
  // the text as typed.
  bool bOk = false;
  const int iValor = sTexto.trimmed().toInt(&bOk);
  if (!bOk)
    throw std::invalid_argument(QStringLiteral("'%1' não é um valor inteiro válido.").arg(sTexto).toStdString());
  return iValor;
}

// Packs year and month into one number whose order is calendar order: 12/2023 gives 202312 and
// 01/2024 gives 202401. The values are meant for comparing; their difference is not a count of
// months. A null date counts as day 0 of the suite.
int AnoMes(const QDate& dData)
{
  const QDate d = dData.isNull() ? Utilitarios::DataZero() : dData;
  return Ano(d) * 100 + Mes(d);
}

bool EhSim(const QString& sValor) { return sValor == QLatin1String("S"); }

// The processing date may not leave the month of the last stock closing by more than one
// month, nor run ahead of the server's month; a server already past the closing month
// refuses a processing date still in it.
bool DataProcessamentoValida(const QDate& dProcessamento, const QDate& dEncerramento, const QDate& dServidor,
                             const QString& sSistema)
{
  // These systems skip the month check altogether, whatever the dates.
  static const QStringList lstSistemasLivres = {QStringLiteral("AFX"), QStringLiteral("PDM"), QStringLiteral("NFE"),
                                                QStringLiteral("GMA")};
  if (lstSistemasLivres.contains(sSistema))
    return true;
  const int P = AnoMes(dProcessamento);
  const int E = AnoMes(dEncerramento);
  // The null date is replaced before the month is added, because AnoMes would replace it only
  // after the addition.
  const int E1 = AnoMes(Utilitarios::SomaMes(dEncerramento.isNull() ? Utilitarios::DataZero() : dEncerramento, 1));
  const int S = AnoMes(dServidor);
  // With the closing in 05/2024, E is 202405 and E1 is 202406. Processing in 05 with the server in
  // 05 passes, and so does 06 with the server in 06 or 07. Processing in 05 with the server in 06
  // falls to the last test, and 07 falls to E1 < P.
  return !(P < E || S < P || E1 < P || (S > P && P == E));
}

// PEC_PARAMETRO of the dealership: closing date and the two-regimes flag, when a row exists.
std::optional<std::pair<QDate, bool>> LeDataEncerramento(TConsultaBanco& Banco, int iEmpresa, int iRevenda)
{
  const TResultadoConsulta Encerramento = Banco.Consulta(
      QStringLiteral("select DATA_ENCERRAMENTO, PECA_MAIS_DE_UMA_TRIBUTACAO   from PEC_PARAMETRO where EMPRESA = %1   "
                     "and REVENDA = %2")
          .arg(iEmpresa)
          .arg(iRevenda));
  // No row and a row without a date are different results: for the first, callers go on with the
  // closing date they already hold; for the second, the pair carries a null date.
  if (Encerramento.Vazio())
    return std::nullopt;
  return std::make_pair(Encerramento.DataHora(0, QStringLiteral("DATA_ENCERRAMENTO")).date(),
                        EhSim(Encerramento.Texto(0, QStringLiteral("PECA_MAIS_DE_UMA_TRIBUTACAO"))));
}

// VEI_PARAMETRO: package prices and edition prices.
std::pair<bool, bool> LeParametrosVeiculos(TConsultaBanco& Banco, int iEmpresa, int iRevenda)
{
  // Works only on its arguments and writes no property, so BuscaDadosRevendaWeb can call it while
  // the load may still be refused, and VerificaParametrosVeiculos can share it.
  const TResultadoConsulta Veiculos = Banco.Consulta(
      QStringLiteral(" select UTILIZA_PRECO_PACOTE, UTILIZA_PRECO_EDICAO    from VEI_PARAMETRO   where EMPRESA = %1    "
                     "and REVENDA = %2")
          .arg(iEmpresa)
          .arg(iRevenda));
  return {EhSim(Veiculos.Texto(0, QStringLiteral("UTILIZA_PRECO_PACOTE"))),
          EhSim(Veiculos.Texto(0, QStringLiteral("UTILIZA_PRECO_EDICAO")))};
}

bool LeUsaPPSoJSON(TConsultaBanco& Banco, int iEmpresa, int iRevenda)
{
  const TResultadoConsulta PPSo = Banco.Consulta(
      QStringLiteral("select gpp.USA_PPSO_JSON from GER_PARAMETRO_PPS gpp where EMPRESA = %1   and REVENDA = %2")
          .arg(iEmpresa)
          .arg(iRevenda));
  return EhSim(PPSo.Texto(0, QStringLiteral("USA_PPSO_JSON")));
}

// Applied before the brand is compared or stored, so the rest of the load sees VRCK and not LX.
QString MarcaRevenda(const QString& sMarca) { return sMarca == QLatin1String("LX") ? QStringLiteral("VRCK") : sMarca; }

// Ends in an open comparison: the caller appends the company number and the ordering. It reads all
// dealerships of the company because the company name comes from dealership 1. A column that
// AplicaDadosRevenda reads by name has to be listed here.
const QString sSqlRevenda = QStringLiteral(
    "select REVENDA, RAZAO_SOCIAL, CNPJ, CLIENTE,        REVENDA_MONTADORA, NOME_FANTASIA,        "
    "USA_NOME_FANTASIA_RODAPE, QDT_HORAS_DIF_SERVIDOR,        MARCA, TIPO_MARCA, DIR_ARQUIVOS, DIR_ARQUIVOS_WEB,       "
    " "
    "DIR_ARQUIVOS_EXPORTACAO, EXTENSAO_RELATORIO,        UF, ESTPECAS_ST, IPI_VENDA, USA_PAF_ECF,        "
    "HOMOLOGACAO, ID_NO_ICARROS, USA_NFCE,        NFCE_ENDERECO, SISTEMA_SAT, URL_TROV_DMS,        "
    "DOWNLOAD_DOC_CNPJ_REVENDA  from GER_REVENDA  where EMPRESA = ");

} // namespace

// Price policies as read, with the values they give the object.
struct TAplicacao::TPoliticaPreco
{
  // The user's POLITICA_VENDAPC as stored; it may be blank.
  QString sPoliticaUnica;
  double Pct[4] = {0, 0, 0, 0}; // fractions
  QString Des[4];
  // True when one of the eight percentages, the four plain ones or the four _GAR ones, differs
  // from zero in either direction.
  bool bUsaPolitica = false;
  std::optional<int> iPoliticaUnica; // the user's single policy, when it applies
};

// Everything BuscaDadosRevendaWeb loads, read before any property is written.
struct TAplicacao::TDadosRevenda
{
  // Corporate name of dealership 1 of the company, not of the dealership being loaded.
  QString sNomeEmpresa;
  // Empty when PEC_PARAMETRO has no row; the closing date and fBitributacao then stay as they are.
  std::optional<std::pair<QDate, bool>> Encerramento;
  QDateTime dtDataDB;
  TResultadoConsulta Revendas;
  // Row of the chosen dealership within Revendas, -1 until found. AplicaDadosRevenda relies on it
  // being a real row.
  qsizetype iLinha = -1;
  TPoliticaPreco Politica;
  QString sMarca;
  std::pair<bool, bool> PrecosVeiculos;
  bool bUsaPPSoJSON = false;
  // Filled only for the brand FORD; when empty, fUsa_FordSEIS is not written.
  std::optional<bool> bUsaFordSEIS;
};

// Single access point to the connection: it throws when none is set, so callers use the reference
// without a null test.
TConsultaBanco& TAplicacao::ConsultaBanco() const
{
  if (!pPvConsulta)
    throw std::logic_error("Conexão com o banco de dados não configurada.");
  return *pPvConsulta;
}

// Sends a message to one place only. With bLcExibeMsg false nothing happens and pMensagem stays
// untouched; otherwise the log of fOcultoZIR comes before the pMensagem of pTrovDMS, and the
// dialog is what remains.
void TAplicacao::ReportaMensagemWeb(const QString& sMensagem, bool bLcExibeMsg, bool pTrovDMS, QString& pMensagem,
                                    TMsgDlgType Tipo)
{
  if (!bLcExibeMsg)
    return;
  if (fOcultoZIR)
    GravaLogTexto(ArquivoLogEis(), sMensagem);
  else if (pTrovDMS)
    pMensagem = sMensagem;
  else
    MensagemDlg(sMensagem, Tipo, mbOK, 0);
}

// Sets fEmpresa and fRevenda, the pair that BuscaDadosRevendaWeb then loads, together with the
// user's CAIXA and IMPRESSORA. A user without any row in GER_USUARIO_REVENDA gets error 2009 and
// false, and the pair is not changed.
bool TAplicacao::BuscaRevendaPadraoUsuarioWeb(const QString& EmpresaAutomatico, const QString& RevendaAutomatico,
                                              bool bLcExibeMsg, bool pTrovDMS, QString& pMensagem)
{
  const TResultadoConsulta Revendas = ConsultaBanco().Consulta(
      QStringLiteral("select EMPRESA, REVENDA, CAIXA, IMPRESSORA, PADRAO  from GER_USUARIO_REVENDA  where USUARIO = %1")
          .arg(fUsuario));
  if (Revendas.Vazio()) {
    ReportaMensagemWeb(
        QStringLiteral("[Erro 2009] Nenhuma Revenda vinculada a este usuário. Comunique o administrador do sistema."),
        bLcExibeMsg, pTrovDMS, pMensagem);
    return false;
  }

  // Both codes must be given; one alone is ignored and the default row is used.
  if (!EmpresaAutomatico.isEmpty() && !RevendaAutomatico.isEmpty()) {
    // Both texts are converted before either field is written, so a code that is not a number
    // throws and leaves the old pair whole.
    const int iEmpresa = StrToInt(EmpresaAutomatico);
    const int iRevenda = StrToInt(RevendaAutomatico);
    fEmpresa = iEmpresa;
    fRevenda = iRevenda;
    for (qsizetype i = 0; i < Revendas.Quantidade(); ++i)
      if (Revendas.Inteiro(i, QStringLiteral("EMPRESA")) == iEmpresa &&
          Revendas.Inteiro(i, QStringLiteral("REVENDA")) == iRevenda) {
        fCaixaUsuarioRevenda = Revendas.Inteiro(i, QStringLiteral("CAIXA"));
        fImpressoraUsuarioRomaneio = Revendas.Inteiro(i, QStringLiteral("IMPRESSORA"));
        break;
      }
    return true;
  }

  // The first row marked PADRAO wins, in upper or lower case; if none is marked, row 0 serves as
  // the default.
  qsizetype iPadrao = 0;
  for (qsizetype i = 0; i < Revendas.Quantidade(); ++i)
    if (Revendas.Texto(i, QStringLiteral("PADRAO")).compare(QLatin1String("S"), Qt::CaseInsensitive) == 0) {
      iPadrao = i;
      break;
    }
  fEmpresa = Revendas.Inteiro(iPadrao, QStringLiteral("EMPRESA"));
  fRevenda = Revendas.Inteiro(iPadrao, QStringLiteral("REVENDA"));
  fCaixaUsuarioRevenda = Revendas.Inteiro(iPadrao, QStringLiteral("CAIXA"));
  fImpressoraUsuarioRomaneio = Revendas.Inteiro(iPadrao, QStringLiteral("IMPRESSORA"));
  return true;
}

bool TAplicacao::BuscaRevendaPadraoUsuario(const QString& EmpresaAutomatico, const QString& RevendaAutomatico,
                                           bool bLcExibeMsg)
{
  // With pTrovDMS false the message text is never filled, so this variable only satisfies the
  // parameter.
  QString sDescartada;
  return BuscaRevendaPadraoUsuarioWeb(EmpresaAutomatico, RevendaAutomatico, bLcExibeMsg, false, sDescartada);
}

// Loads the dealership named by fEmpresa and fRevenda: first the rows, then the date check, then
// policies and flags, all into Dados, and AplicaDadosRevenda copies them at the end. A refusal
// returns false through Falha and a query may throw; both leave the earlier dealership data in
// place.
bool TAplicacao::BuscaDadosRevendaWeb(bool bLcExibeMsg, bool pTrovDMS, QString& pMensagem)
{
  fsPbMsgOrvaneWeb.clear();
  TConsultaBanco& Banco = ConsultaBanco();

  // Until the data are in, Empresa and Revenda go back to the pair whose data the object holds.
  struct TRestauraRevenda
  {
    TAplicacao& A;
    bool bConcluido = false;
    // Runs on each way out, early returns and exceptions included. Before the first successful
    // load there is no earlier pair, so the fields keep what was asked for.
    ~TRestauraRevenda()
    {
      if (!bConcluido && A.bPvRevendaCarregada) {
        A.fEmpresa = A.iPvEmpresaCarregada;
        A.fRevenda = A.iPvRevendaCarregada;
      }
    }
  } Restaura{*this};

  // Keeps the text in fsPbMsgOrvaneWeb even when bLcExibeMsg suppresses the display, and returns
  // false so that each refusal is a single return statement.
  const auto Falha = [&](const QString& sMensagem, TMsgDlgType Tipo = mtError) {
    fsPbMsgOrvaneWeb = sMensagem;
    ReportaMensagemWeb(sMensagem, bLcExibeMsg, pTrovDMS, pMensagem, Tipo);
    return false;
  };

  TDadosRevenda Dados;
  const TResultadoConsulta Empresas =
      Banco.ConsultaTolerante(QStringLiteral("select EMPRESA from GER_EMPRESA order by EMPRESA"));
  Dados.Encerramento = LeDataEncerramento(Banco, fEmpresa, fRevenda);
  // Without a row in PEC_PARAMETRO the check uses the closing date the object already holds.
  const QDate dEncerramento = Dados.Encerramento ? Dados.Encerramento->first : fDataEncerramento;

  // A query that failed is reported with the database's own text, not as missing rows.
  if (!Empresas.sErro.isEmpty())
    return Falha(Empresas.sErro);
  if (Empresas.Vazio())
    return Falha(QStringLiteral("[Erro 2005] Nenhuma empresa cadastrada."));
  if (Empresas.Localiza(QStringLiteral("EMPRESA"), QString::number(fEmpresa)) < 0)
    return Falha(QStringLiteral("[Erro 2006] Empresa não encontrada. Código [%1]").arg(fEmpresa));

  Dados.Revendas =
      Banco.ConsultaTolerante(sSqlRevenda + QString::number(fEmpresa) + QStringLiteral(" order by REVENDA"));
  const TResultadoConsulta& Revendas = Dados.Revendas;
  if (!Revendas.sErro.isEmpty())
    return Falha(Revendas.sErro);
  if (Revendas.Vazio())
    return Falha(QStringLiteral("[Erro 2007] Nenhuma revenda cadastrada."));
  // A company without dealership 1 is not refused; its name is just left empty.
  const qsizetype iMatriz = Revendas.Localiza(QStringLiteral("REVENDA"), QStringLiteral("1"));
  Dados.sNomeEmpresa = iMatriz < 0 ? QString() : Revendas.Texto(iMatriz, QStringLiteral("RAZAO_SOCIAL"));
  Dados.iLinha = Revendas.Localiza(QStringLiteral("REVENDA"), QString::number(fRevenda));
  if (Dados.iLinha < 0)
    return Falha(QStringLiteral("[Erro 2008] Revenda não encontrada. Código [%1]").arg(fRevenda));
  const qsizetype iLinha = Dados.iLinha;

  Dados.dtDataDB = DataHoraBanco();
  // The date is taken after shifting the database clock by the dealership's hour difference, which
  // can change the day: 01/06 00:30 with -2 hours is 31/05 22:30, so the server date is 31/05.
  const QDate dServidor =
      MaisSegundos(Dados.dtDataDB, qint64(Revendas.Inteiro(iLinha, QStringLiteral("QDT_HORAS_DIF_SERVIDOR"))) * 3600)
          .date();
  // An empty text means the date is accepted. Otherwise the kind goes along, because a missing
  // permission is an error and a wrong month a warning.
  if (const auto [sRecusa, Tipo] = RecusaData(fDataProcessamento, dServidor, dEncerramento); !sRecusa.isEmpty())
    return Falha(sRecusa, Tipo);

  // Policies and flags, still without writing anything.
  Dados.Politica = LePolitica();
  Dados.PrecosVeiculos = LeParametrosVeiculos(Banco, fEmpresa, fRevenda);
  Dados.bUsaPPSoJSON = LeUsaPPSoJSON(Banco, fEmpresa, fRevenda);
  Dados.sMarca = MarcaRevenda(Revendas.Texto(iLinha, QStringLiteral("MARCA")));
  // FOR_PARAMETRO is queried for this brand only.
  if (Dados.sMarca == QLatin1String("FORD"))
    Dados.bUsaFordSEIS = VerificaFordSEIS();

  AplicaDadosRevenda(Dados);
  // Set after the copy, so that an exception inside AplicaDadosRevenda still lets Restaura put the
  // earlier pair back.
  Restaura.bConcluido = true;
  return true;
}

// Returns the refusal and its dialog kind, or an empty text when the date may be used. The
// permission is tested first, so its message hides a month problem. User 0 is exempt from function
// 247, and nobody needs it for the server's own date; a permission query that fails counts as no
// permission.
std::pair<QString, TMsgDlgType> TAplicacao::RecusaData(const QDate& dProcessamento, const QDate& dServidor,
                                                       const QDate& dEncerramento)
{
  // Changing the processing date needs function 247; it must fit the stock closing month.
  if (fUsuario != 0 && dProcessamento != dServidor &&
      ConsultaBanco()
          .ConsultaTolerante(
              QStringLiteral(" select USUARIO from GER_FUNCAO_USUARIO  where  USUARIO = %1 and    FUNCAO =  247")
                  .arg(fUsuario))
          .Vazio())
    return {
        QStringLiteral("[Erro 2454] Usuário não possui permissão para alterar a Data de Processamento. (Função 247)"),
        mtError};
  // The month named in the message is the one after the closing, the latest the check accepts:
  // closing 05/2024 suggests 06/2024.
  if (!DataProcessamentoValida(dProcessamento, dEncerramento, dServidor, fSistema))
    return {QStringLiteral(
                "Mês/Ano da Data de processamento não pode ser superior a dois meses que a data de encerramento. "
                "\r\n\r\nAltere o login para Mês/Ano [%1] e execute a classificação em: [Peças - Gerenciamento do "
                "Estoque - Planejamento - Classificação por frequência e valor] selecione as empresas e clique em "
                "[Executar].")
                .arg(Utilitarios::SomaMes(dEncerramento.isNull() ? Utilitarios::DataZero() : dEncerramento, 1)
                         .toString(QStringLiteral("MM/yyyy"))),
            mtWarning};
  return {};
}

// Judges a date for a given company and dealership before they are loaded. It uses the same hour
// shift and the same rules as BuscaDadosRevendaWeb but leaves fEmpresa and fRevenda alone.
std::pair<QString, TMsgDlgType> TAplicacao::RecusaDataProcessamento(const QDate& dData, int iEmpresa, int iRevenda)
{
  TConsultaBanco& Banco = ConsultaBanco();
  // A company or dealership that is not there, or that cannot be read, is the load's to tell.
  const TResultadoConsulta Revenda = Banco.ConsultaTolerante(
      QStringLiteral("select R.QDT_HORAS_DIF_SERVIDOR from GER_REVENDA R join GER_EMPRESA E on E.EMPRESA = "
                     "R.EMPRESA where R.EMPRESA = %1 and R.REVENDA = %2")
          .arg(iEmpresa)
          .arg(iRevenda));
  // The join needs both the company and the dealership; an empty answer here therefore does not
  // mean that the date was checked.
  if (Revenda.Vazio())
    return {};
  const QDate dServidor =
      MaisSegundos(DataHoraBanco(), qint64(Revenda.Inteiro(0, QStringLiteral("QDT_HORAS_DIF_SERVIDOR"))) * 3600).date();
  const auto Encerramento = LeDataEncerramento(Banco, iEmpresa, iRevenda);
  return RecusaData(dData, dServidor, Encerramento ? Encerramento->first : fDataEncerramento);
}

// Only copies what was read, without querying here, so the refusals are over by now. The order
// counts in places: fTipoMarca before SetMarca, both names before the footer, and the loaded pair
// at the end.
void TAplicacao::AplicaDadosRevenda(const TDadosRevenda& Dados)
{
  const TResultadoConsulta& R = Dados.Revendas;
  const qsizetype i = Dados.iLinha;
  const auto Texto = [&](const char* sCampo) { return R.Texto(i, QLatin1String(sCampo)); };

  if (Dados.Encerramento) {
    fDataEncerramento = Dados.Encerramento->first;
    fBitributacao = Dados.Encerramento->second;
  }
  fNomeEmpresa = Dados.sNomeEmpresa;
  fDataDB = Dados.dtDataDB;

  fCNPJ = Texto("CNPJ");
  fClienteRevenda = R.Inteiro(i, QStringLiteral("CLIENTE"));
  fRevendaMontadora = Texto("REVENDA_MONTADORA");
  fRazaoSocial = Texto("RAZAO_SOCIAL");
  fNomeFantasia = Texto("NOME_FANTASIA");
  // Picks one of the two names assigned just above, so it has to follow them.
  fRevendaRodape = EhSim(Texto("USA_NOME_FANTASIA_RODAPE")) ? fNomeFantasia : fRazaoSocial;
  fQtdHorasDifServidor = R.Inteiro(i, QStringLiteral("QDT_HORAS_DIF_SERVIDOR"));
  fMostrarAGCO = Dados.sMarca == QLatin1String("MASS") || Dados.sMarca == QLatin1String("FEND") ||
                 Dados.sMarca == QLatin1String("VALT");
  fTipoMarca = Texto("TIPO_MARCA");
  SetMarca(Dados.sMarca); // also OrvaneQV, with the brand kind just loaded
  fDirArquivos = Texto("DIR_ARQUIVOS");
  fDirArquivosWeb = Texto("DIR_ARQUIVOS_WEB");
  fDirArquivosExportacao = Texto("DIR_ARQUIVOS_EXPORTACAO");
  // Any value other than zero selects .pdf; zero selects .rpf.
  fExtensao_agendaProc =
      R.Inteiro(i, QStringLiteral("EXTENSAO_RELATORIO")) != 0 ? QStringLiteral(".pdf") : QStringLiteral(".rpf");
  fUFRevenda = Texto("UF");
  fRegime_Pecas_ST = EhSim(Texto("ESTPECAS_ST"));
  fTributa_IPI_Pecas = EhSim(Texto("IPI_VENDA"));
  fUsaPAFECF = EhSim(Texto("USA_PAF_ECF"));
  fHomologacao = EhSim(Texto("HOMOLOGACAO"));
  // The presence of an identifier is the switch, not its value: a stored 0 still turns the
  // integration on, a NULL does not.
  fIntegraICarros =
      R.Valor(i, QStringLiteral("ID_NO_ICARROS")).isValid() && !R.Valor(i, QStringLiteral("ID_NO_ICARROS")).isNull();
  // A filled fURLAzure takes precedence over the address in GER_REVENDA; one made of blanks counts
  // as empty.
  fURLTrovDMS = fURLAzure.trimmed().isEmpty() ? Texto("URL_TROV_DMS") : fURLAzure;
  // replace() changes the text it is called on, so it works on a copy and fURLTrovDMS keeps
  // TrovDMSPrincipal.
  fAPITrovDMS = QString(fURLTrovDMS).replace(QStringLiteral("TrovDMSPrincipal"), QStringLiteral("TrovDMS"));
  fDownloadDocCnpjRevenda = EhSim(Texto("DOWNLOAD_DOC_CNPJ_REVENDA"));

  AplicaPolitica(Dados.Politica);
  fUsa_Preco_Pacote = Dados.PrecosVeiculos.first;
  fUsa_Preco_Edicao = Dados.PrecosVeiculos.second;
  fUsaPPSoJSON = Dados.bUsaPPSoJSON;

  fUsaNFCe = EhSim(Texto("USA_NFCE"));
  fUrlVexaClient = Texto("NFCE_ENDERECO");
  fSistemaSAT = R.Inteiro(i, QStringLiteral("SISTEMA_SAT"));
  if (Dados.bUsaFordSEIS)
    fUsa_FordSEIS = *Dados.bUsaFordSEIS;

  // From here on this pair is the one a later failed load returns to.
  bPvRevendaCarregada = true;
  iPvEmpresaCarregada = fEmpresa;
  iPvRevendaCarregada = fRevenda;
}

bool TAplicacao::BuscaDadosRevenda(bool bLcExibeMsg)
{
  QString sDescartada;
  return BuscaDadosRevendaWeb(bLcExibeMsg, false, sDescartada);
}

// Reads the clock of the database, not of this machine. The dialect supplies the command and says
// whether the answer is text in day/month/year form or a native value. An unreadable answer
// throws, so callers get a valid date-time.
QDateTime TAplicacao::DataHoraBanco() const
{
  const TDialetoBanco& Dialeto = TDialetoBanco::DoTipo(fBancoDados);
  const QVariant vRelogio = ConsultaBanco().Consulta(Dialeto.ComandoDataHora()).Valor(0, 0);
  // Read as written: also an hour the machine's zone skips is the server's clock.
  const QDateTime dtRelogio = Dialeto.DataHoraEmTexto() ? LeDataHoraFormato(vRelogio.toString().trimmed(),
                                                                            QStringLiteral("dd/MM/yyyy HH:mm:ss"))
                                                        : vRelogio.toDateTime();
  if (!dtRelogio.isValid())
    throw std::runtime_error(
        QStringLiteral("'%1' não é uma data e hora válida.").arg(vRelogio.toString()).toStdString());
  return dtRelogio;
}

// The dealership's hour difference is not applied here.
QDate TAplicacao::BuscaDataBanco() const { return DataHoraBanco().date(); }

// Refreshes the closing date and fBitributacao without a full load; with no row both keep their
// values.
void TAplicacao::VerificaDataEncerramento()
{
  if (const auto Encerramento = LeDataEncerramento(ConsultaBanco(), fEmpresa, fRevenda)) {
    fDataEncerramento = Encerramento->first;
    fBitributacao = Encerramento->second;
  }
}

// Reads the policies for the current user, company and dealership and returns them without writing
// a property. That lets BuscaDadosRevendaWeb read them early and VerificaPolitica apply them at
// once.
TAplicacao::TPoliticaPreco TAplicacao::LePolitica() const
{
  TConsultaBanco& Banco = ConsultaBanco();
  TPoliticaPreco Politica;
  const TResultadoConsulta Usuario =
      Banco.Consulta(QStringLiteral("Select POLITICA_VENDAPC  from GER_USUARIO where USUARIO = %1").arg(fUsuario));
  if (!Usuario.Vazio())
    Politica.sPoliticaUnica = Usuario.Texto(0, QStringLiteral("POLITICA_VENDAPC"));

  const TResultadoConsulta Parametro = Banco.Consulta(
      QStringLiteral(
          "select coalesce(PCT_POLITICA_1, 0) PCT_POLITICA_1, coalesce(PCT_POLITICA_2, 0) PCT_POLITICA_2, "
          "coalesce(PCT_POLITICA_3, 0) PCT_POLITICA_3, coalesce(PCT_POLITICA_4, 0) PCT_POLITICA_4, "
          "coalesce(PCT_POLITICA1_GAR, 0) PCT_POLITICA1_GAR, coalesce(PCT_POLITICA2_GAR, 0) PCT_POLITICA2_GAR, "
          "coalesce(PCT_POLITICA3_GAR, 0) PCT_POLITICA3_GAR, coalesce(PCT_POLITICA4_GAR, 0) PCT_POLITICA4_GAR, "
          "DES_POLITICA_1, DES_POLITICA_2, DES_POLITICA_3, DES_POLITICA_4 "
          "from PEC_PARAMETRO where EMPRESA = %1 and REVENDA = %2")
          .arg(fEmpresa)
          .arg(fRevenda));
  if (!Parametro.Vazio()) {
    // The array counts from 0 and the columns from 1. The two column families are also spelled
    // differently: PCT_POLITICA_1 but PCT_POLITICA1_GAR.
    for (int n = 0; n < 4; ++n) {
      const double dPct = Parametro.Real(0, QStringLiteral("PCT_POLITICA_%1").arg(n + 1));
      const double dGarantia = Parametro.Real(0, QStringLiteral("PCT_POLITICA%1_GAR").arg(n + 1));
      Politica.Des[n] = Parametro.Texto(0, QStringLiteral("DES_POLITICA_%1").arg(n + 1));
      // Compared in percent, with a small tolerance instead of an exact zero. Negative values
      // count too, and a _GAR percentage alone is enough.
      Politica.bUsaPolitica =
          Politica.bUsaPolitica || dPct < -0.00001 || dPct > 0.00001 || dGarantia < -0.00001 || dGarantia > 0.00001;
      // Stored as a fraction: 5 becomes 0.05.
      Politica.Pct[n] = dPct / 100;
    }
  }

  bool bAlgumaPolitica = false;
  // Looks at fractions and at positive ones only. A dealership whose sole policy is -5 therefore
  // has bUsaPolitica true, yet the user's single policy does not apply.
  for (double dPct : Politica.Pct)
    bAlgumaPolitica = bAlgumaPolitica || dPct > 0.00001;
  // The text is converted only when it will be used, so an invalid POLITICA_VENDAPC throws only
  // where a positive policy exists.
  if (!Politica.sPoliticaUnica.trimmed().isEmpty() && bAlgumaPolitica)
    Politica.iPoliticaUnica = StrToInt(Politica.sPoliticaUnica);
  return Politica;
}

void TAplicacao::AplicaPolitica(const TPoliticaPreco& Politica)
{
  fPolitica_Unica = Politica.sPoliticaUnica;
  fPolitica_1 = Politica.Pct[0];
  fPolitica_2 = Politica.Pct[1];
  fPolitica_3 = Politica.Pct[2];
  fPolitica_4 = Politica.Pct[3];
  fDes_Politica_1 = Politica.Des[0];
  fDes_Politica_2 = Politica.Des[1];
  fDes_Politica_3 = Politica.Des[2];
  fDes_Politica_4 = Politica.Des[3];
  fUsa_Politica_Preco = Politica.bUsaPolitica;
  // The policy in use survives a reload only while policies apply and its number is 1 to 4;
  // otherwise it falls back to 0.
  if (!fUsa_Politica_Preco || fPolitica_Atual < 1 || fPolitica_Atual > 4)
    fPolitica_Atual = 0;
  // Has to come after the reset above, because the user's single policy replaces whatever was
  // chosen: with policy 3 in use and "2" stored for the user, 2 results.
  if (Politica.iPoliticaUnica) {
    fPolitica_Atual = *Politica.iPoliticaUnica;
    fUsa_Politica_Preco = true;
  }
}

void TAplicacao::VerificaPolitica() { AplicaPolitica(LePolitica()); }

void TAplicacao::VerificaParametrosVeiculos()
{
  // Both flags are lowered before the query, so an exception leaves them false and not with the
  // values of an earlier read.
  fUsa_Preco_Pacote = false;
  fUsa_Preco_Edicao = false;
  std::tie(fUsa_Preco_Pacote, fUsa_Preco_Edicao) = LeParametrosVeiculos(ConsultaBanco(), fEmpresa, fRevenda);
}

void TAplicacao::VerificaUsaPPSoJSON()
{
  // Cleared first for the same reason as in VerificaParametrosVeiculos: a query that throws leaves
  // the flag false.
  fUsaPPSoJSON = false;
  fUsaPPSoJSON = LeUsaPPSoJSON(ConsultaBanco(), fEmpresa, fRevenda);
}

bool TAplicacao::VerificaFordSEIS()
{
  const TResultadoConsulta Ford = ConsultaBanco().Consulta(
      QStringLiteral(
          "select coalesce(UTILIZA_FORDSEIS, 'N') \"UTILIZA_FORDSEIS\" from FOR_PARAMETRO where EMPRESA = %1 "
          "and REVENDA = %2")
          .arg(fEmpresa)
          .arg(fRevenda));
  // NULL is read as N by the query, and a missing row also means no; any text other than N means
  // yes.
  return !Ford.Vazio() && Ford.Texto(0, QStringLiteral("UTILIZA_FORDSEIS")) != QLatin1String("N");
}

// The rule comes from dealership 1 of company 1, whatever dealership is in use. True means that
// the user was asked, and fUsuarioTrocaSenha holds the answer; false means that there was nothing
// to ask and that field was not written.
bool TAplicacao::VerificaTrocaSenha()
{
  const TResultadoConsulta Regra =
      ConsultaBanco().Consulta(QStringLiteral("select TROCA_SENHA_PERIODICA, QTDE_DIAS_TROCA_SENHA, "
                                              "QTDE_DIAS_AVISA_TROCA  from GER_REVENDA  where EMPRESA = 1  "
                                              "and   REVENDA = 1 "));
  fUsuarioSenhaExpirada = false;
  // Without a recorded last change there is no day to count from, so the user is not asked.
  if (!EhSim(Regra.Texto(0, QStringLiteral("TROCA_SENHA_PERIODICA"))) || fDtaUltTrocaSenha.isNull())
    return false;

  // The expiry day itself already counts as expired: a change on 01/03/2024 with 30 days expires
  // on 31/03/2024, and the test is true on that day.
  const QDate dExpira = fDtaUltTrocaSenha.addDays(Regra.Inteiro(0, QStringLiteral("QTDE_DIAS_TROCA_SENHA")));
  const QDate dHoje = BuscaDataBanco();
  if (dHoje >= dExpira) {
    fUsuarioSenhaExpirada = true;
    fUsuarioTrocaSenha = MensagemDlg(QStringLiteral("Sua Senha expirou.\r\nDeseja alterá-la agora?"), mtWarning,
                                     mbYes | mbNo, 0, mbNo) == mrYes;
    return true;
  }
  const qint64 iDias = dHoje.daysTo(dExpira);
  // The limit is included: with 5 days of notice and expiry on 31/03, the question appears from
  // 26/03 on, and 25/03 is still silent.
  if (iDias > Regra.Inteiro(0, QStringLiteral("QTDE_DIAS_AVISA_TROCA")))
    return false;
  fUsuarioTrocaSenha =
      MensagemDlg(QStringLiteral("Sua Senha expira em [%1] dias.\r\nDeseja alterá-la agora?").arg(iDias),
                  mtConfirmation, mbYes | mbNo, 0, mbNo) == mrYes;
  return true;
}

// Looks the user up by e-mail without regard to case, since both sides are put in upper case.
bool TAplicacao::BuscaUsuarioAutenticacaoFederada(const QString& email)
{
  // Cleared before the query, so an unknown e-mail or an exception does not leave the previous
  // user's data behind.
  fUsuarioAutenticacaoFederada = TUsuarioAutenticacaoFederada();
  const TResultadoConsulta Usuario = ConsultaBanco().Consulta(
      QStringLiteral("select USUARIO, LOGIN, SENHA  from GER_USUARIO  where upper(EMAIL) = :EMAIL"),
      {{QStringLiteral("EMAIL"), email.toUpper()}});
  if (Usuario.Vazio())
    return false;
  fUsuarioAutenticacaoFederada.Usuario = Usuario.Inteiro(0, QStringLiteral("USUARIO"));
  fUsuarioAutenticacaoFederada.Login = Usuario.Texto(0, QStringLiteral("LOGIN"));
  fUsuarioAutenticacaoFederada.Passwd = Utilitarios::DeCript(Usuario.Texto(0, QStringLiteral("SENHA")));
  return true;
}

void TAplicacao::BuscaParametrosAutenticacaoFederada()
{
  // The settings are read from company 1 for the whole installation. ConsultaBanco is called
  // inside the try, so a connection that is not set also ends with federated sign-in turned off
  // instead of an exception.
  try {
    const TResultadoConsulta Empresa = ConsultaBanco().Consulta(QStringLiteral(
        "select AUTENTICACAO_FEDERADA,        TENANT_ID,        APPLICATION_ID,        URL_CALLBACK_WEB,        "
        "URL_CALLBACK_DESKTOP,        ESCOPO_AUTH_FEDERADA   from GER_EMPRESA  where EMPRESA = 1"));
    fUtilizaAutenticacaoFederada = EhSim(Empresa.Texto(0, QStringLiteral("AUTENTICACAO_FEDERADA")));
    fscopo = Empresa.Texto(0, QStringLiteral("ESCOPO_AUTH_FEDERADA"));
    fUrl_Callback_Desktop = Empresa.Texto(0, QStringLiteral("URL_CALLBACK_DESKTOP"));
    fUrl_Callback_Web = Empresa.Texto(0, QStringLiteral("URL_CALLBACK_WEB"));
    fTenand_id = Empresa.Texto(0, QStringLiteral("TENANT_ID"));
    fApplication_id = Empresa.Texto(0, QStringLiteral("APPLICATION_ID"));
  } catch (const std::exception&) {
    // An older database without these columns: no federated sign-in.
    fUtilizaAutenticacaoFederada = false;
    fscopo.clear();
    fUrl_Callback_Desktop.clear();
    fUrl_Callback_Web.clear();
    fTenand_id.clear();
    fApplication_id.clear();
  }
}

bool TAplicacao::VersaoBDValida()
{
  BuscaParametrosAutenticacaoFederada();
  return true;
}

QString TAplicacao::BuscaCnpjBase(const QString& PCNPJ) const
{
  const QString sCNPJ = PCNPJ.trimmed();
  // Removes the last six characters, the branch number and check digits of a CNPJ written as 14
  // bare digits: 12345678000195 gives 12345678. A text of six characters or fewer gives an empty
  // result.
  return sCNPJ.size() <= 6 ? QString() : sCNPJ.left(sCNPJ.size() - 6);
}

// Creates the missing web folders and returns only the part below fDirArquivosWeb, so the caller
// has to put that root in front. For company 1, dealership 2 the result ends in "1.2/".
QString TAplicacao::VerificaDiretorioWeb()
{
  const QString S = fDirArquivosWebPadrao;
  const QString R = QStringLiteral("%1.%2/").arg(fEmpresa).arg(fRevenda);
  // The parts are joined without adding a separator, so fDirArquivosWeb and the default folder
  // need to bring their own.
  for (const QString& sPasta : {fDirArquivosWeb, fDirArquivosWeb + S, fDirArquivosWeb + S + R})
    if (!sPasta.isEmpty() && !QDir(sPasta).exists())
      QDir().mkpath(sPasta);
  return S + R;
}
