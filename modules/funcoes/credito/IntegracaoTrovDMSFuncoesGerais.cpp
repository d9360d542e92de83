/*
 * Decides whether a customer belongs to special class 1, 2 or 3 and stores the answer in
 * FAT_CLIENTE. ClassificaCliente reads the dealership's parameter row, stops if the credit check
 * gives a positive result, and tries the three parameter sets in order through
 * TestaParametroClassificacao. That method counts the matching vehicles and, for condition 1, goes
 * on to BuscaNroRevisoes chassis by chassis. The vehicle queries use sdsAux and the service
 * queries sdsAuxClassificacao, so the inner work stays off the outer dataset. Both read the
 * database kind from sPbBanco when they open.
 */
#include "modules/funcoes/credito/IntegracaoTrovDMSFuncoesGerais.h"

#include "modules/geral/credito/CreditoSQL.h"
#include "modules/geral/credito/IntegracaoTrovDMSGeral.h"

#include "db/ParametrosNoTexto.h"
#include "db/SQLDataSet.h"

#include <stdexcept>

namespace {

// pDono is passed to the dataset as its owner, and nothing here deletes the result.
TSQLDataSet* NovaSds(QObject* pDono, const char* pNome)
{
  auto* sds = new TSQLDataSet(pDono);
  sds->setObjectName(QString::fromLatin1(pNome));
  return sds;
}

// Accepts blanks around the number but refuses an empty text, trailing letters and values outside
// int. SQLEmpresaRevendaLocal relies on this, since it writes its numbers straight into the
// statement.
int Inteiro(const QString& sTexto)
{
  bool bOk = false;
  const int i = sTexto.trimmed().toInt(&bOk);
  if (!bOk)
    throw std::invalid_argument(QStringLiteral("'%1' não é um valor inteiro válido.").arg(sTexto).toStdString());
  return i;
}

// " and <coluna> in (:NomeN, ...)" with the values bound into mValores; nothing for no value.
QString FiltroValores(const QString& sColuna, const QString& sNome, const QStringList& lValores, QVariantMap& mValores)
{
  // No value means no restriction; going on would write "in ()", which is not valid SQL.
  if (lValores.isEmpty())
    return QString();
  QStringList lMarcas;
  for (qsizetype i = 0; i < lValores.size(); ++i) {
    // Two brands under the name Marca give " and FA.MARCA in (:Marca1, :Marca2)". Calls that share
    // mValores need different names, or one would overwrite the other's values.
    const QString sParametro = sNome + QString::number(i + 1);
    lMarcas << u':' + sParametro;
    mValores.insert(sParametro, lValores.at(i));
  }
  return QStringLiteral(" and %1 in (%2)").arg(sColuna, lMarcas.join(QStringLiteral(", ")));
}

// The customer's current vehicles with their follow-up record, model, family and latest sale.
const char* const sVeiculosDoCliente =
    " from OFI_FICHA_PROPRIETARIO FP, OFI_FICHA_SEGUIMENTO FS, VEI_MODELO MO, VEI_FAMILIA FA, VEI_VEICULO VE"
    " where FP.CLIENTE = :Cliente and FP.PROPRIETARIO_ATUAL = 'S' and FS.CHASSI = FP.CHASSI"
    " and MO.EMPRESA = FS.EMPRESA and MO.MODELO = FS.MODELO and FA.EMPRESA = MO.EMPRESA"
    " and FA.FAMILIA = MO.FAMILIA and VE.CHASSI = FS.CHASSI"
    " and VE.DTA_VENDA = (select max(VX.DTA_VENDA) from VEI_VEICULO VX where VX.CHASSI = FS.CHASSI)";

// The periodic-service items of the chassis' cycle (brand and model, model year and first sale).
const char* const sItensDoCiclo =
    " from OFI_CICLO_TAB_PERIODICOS_ITENS ITENS, OFI_FICHA_SEGUIMENTO FICHA, VEI_MODELO MO, VEI_FAMILIA FAM,"
    " OFI_CICLO_MODELO OCM, OFI_CICLO_MODELO_ANO OCMA%1"
    " where FICHA.CHASSI = :Chassi and MO.EMPRESA = FICHA.EMPRESA and MO.MODELO = FICHA.MODELO"
    " and FAM.EMPRESA = MO.EMPRESA and FAM.FAMILIA = MO.FAMILIA and OCM.MARCA = FAM.MARCA"
    " and OCM.MODELO = MO.MODELO and OCMA.CICLO = OCM.CICLO and ITENS.TABELA_PERIODICOS = OCMA.TABELA_PERIODICOS"
    " and ITENS.GRUPO_MANUTENCAO = coalesce(FICHA.GRUPO_MANUTENCAO,2)"
    " and FICHA.ANO_MODELO between OCMA.ANO_INI and OCMA.ANO_FIM"
    " and coalesce(FICHA.DTA_PRIMEIRA_VENDA, FICHA.DTA_VENDA) is not null"
    " and (OCMA.DTA_VENDA_INI is null or coalesce(FICHA.DTA_PRIMEIRA_VENDA, FICHA.DTA_VENDA) >= OCMA.DTA_VENDA_INI)"
    " and (OCMA.DTA_VENDA_FIM is null or coalesce(FICHA.DTA_PRIMEIRA_VENDA, FICHA.DTA_VENDA) <= OCMA.DTA_VENDA_FIM)";

} // namespace

TdmIntegracaoTrovDMSFuncoesGerais::TdmIntegracaoTrovDMSFuncoesGerais(QObject* pOwner) : TDataModule(pOwner)
{
  sdsAux = NovaSds(this, "sdsAux");
  sdsAuxClassificacao = NovaSds(this, "sdsAuxClassificacao");
  // The handler captures this module, so the datasets must not be opened after it is gone.
  for (TSQLDataSet* sds : {sdsAux, sdsAuxClassificacao})
    sds->BeforeOpen = [this](TSQLDataSet* d) { sdsPadraoBeforeOpen(d); };
}

// Delegating first guarantees that both datasets exist before they get their connection. A kind
// set here is kept by TestaParametroClassificacao, which fills sPbBanco only when it is empty.
TdmIntegracaoTrovDMSFuncoesGerais::TdmIntegracaoTrovDMSFuncoesGerais(TSQLConnection* Conexao, const QString& sBanco,
                                                                     QObject* pOwner)
    : TdmIntegracaoTrovDMSFuncoesGerais(pOwner)
{
  sPbBanco = sBanco;
  for (TSQLDataSet* sds : {sdsAux, sdsAuxClassificacao})
    sds->SetSQLConnection(Conexao);
}

// sPbBanco is read at the moment of opening, not when the handler is installed, so it must be set
// before any query runs.
void TdmIntegracaoTrovDMSFuncoesGerais::sdsPadraoBeforeOpen(TSQLDataSet* DataSet)
{
  EscreveParametrosNoTexto(DataSet, {sPbBanco, 1, false});
}

// Replaces whatever BeforeOpen handler the dataset had. The database kind is stored for the whole
// module, so preparing one dataset changes it for the other as well.
void TdmIntegracaoTrovDMSFuncoesGerais::Prepara(TSQLDataSet* sds, TSQLConnection* Conexao, const QString& BancoDados)
{
  sPbBanco = BancoDados;
  sds->BeforeOpen = [this](TSQLDataSet* d) { sdsPadraoBeforeOpen(d); };
  sds->SetSQLConnection(Conexao);
}

// A result of 0 has two meanings for the database. If the parameter row is missing, the flag is
// not "S" or the credit check is positive, the method leaves before any update and the customer's
// record stays as it was. If no parameter set matches, the record is written with 'N' and its date
// cleared.
int TdmIntegracaoTrovDMSFuncoesGerais::ClassificaCliente(TSQLConnection* Conexao, int Empresa, int Revenda, int Cliente,
                                                         const QString& BancoDados, const QString& DataProcessamento,
                                                         int /*Opcao*/)
{
  Prepara(sdsAux, Conexao, BancoDados);
  TConsultaSds q(sdsAux);
  // The order of the columns matters, because the values are read back by position: the flag is 0
  // and each set adds eight.
  QString sColunas = QStringLiteral("CLASSIFICA_CLIENTE_ESPECIAL");
  for (int n = 1; n <= 3; ++n)
    sColunas += QStringLiteral(", NRO_VEICULO_C%1, PERIODO_AQUISICAO_C%1, CONDICAO_C%1, MARCA_C%1, MODELO_C%1,"
                               " LOCAL_COMPRA_C%1, TIPO_VEICULO_C%1, REVISAO_C%1")
                    .arg(n);
  const auto par =
      q.PrimeiraLinha(QStringLiteral("select ") + sColunas +
                          QStringLiteral(" from CAC_PARAMETRO where EMPRESA = :Empresa and REVENDA = :Revenda"),
                      {{QStringLiteral("Empresa"), Empresa}, {QStringLiteral("Revenda"), Revenda}});
  if (!par || par->at(0).toString() != u"S")
    return 0;

  {
    // The inner block releases the credit module before the classification goes on.
    TdmIntegracaoTrovDMSGeral credito;
    if (credito.VerificaCreditoClienteA(Conexao, Empresa, Revenda, 0, 0, 0, Cliente, 1, QString(), DataProcessamento,
                                        BancoDados, QString()) > 0)
      return 0;
  }

  int iClasse = 0;
  // The loop ends at the first set that matches, so a customer who meets sets 1 and 3 gets class
  // 1.
  for (int n = 1; n <= 3 && iClasse == 0; ++n) {
    // Sets start at positions 1, 9 and 17; within a set, i + 7 is the REVISAO column. Adding a
    // column to the select means changing the 8 and these offsets together.
    const size_t i = size_t(1 + (n - 1) * 8);
    const int iNroVeiculos = par->at(i).toInt();
    // A set that asks for no vehicles and doesn't have "S" in REVISAO counts as not filled in.
    // With "S" it is tested even when its count is 0.
    if (iNroVeiculos <= 0 && par->at(i + 7).toString() != u"S")
      continue;
    if (TestaParametroClassificacao(Conexao, Empresa, Cliente, iNroVeiculos, par->at(i + 1).toInt(),
                                    par->at(i + 2).toInt(), par->at(i + 3).toString(), par->at(i + 4).toString(),
                                    par->at(i + 5).toString(), par->at(i + 6).toString(), BancoDados,
                                    DataProcessamento))
      iClasse = n;
  }

  // The same dataset served the queries above, so it is closed before it takes the update text.
  sdsAux->Close();
  if (iClasse > 0) {
    sdsAux->SetCommandText(QStringLiteral("Update FAT_CLIENTE set TIPOCLI = :Classe,"
                                          " DTA_INCLUSAO_ESPECIAL = :Data where CLIENTE = :Cliente"));
    sdsAux->Params().ParamByName(QStringLiteral("Classe")).SetValue(QString::number(iClasse));
    sdsAux->Params().ParamByName(QStringLiteral("Data")).SetValue(DataDoTexto(DataProcessamento));
  } else {
    sdsAux->SetCommandText(QStringLiteral("Update FAT_CLIENTE set TIPOCLI = 'N', DTA_INCLUSAO_ESPECIAL = null"
                                          " where CLIENTE = :Cliente"));
  }
  // Both statements hold :Cliente, so it is bound once, after the text has been chosen.
  sdsAux->Params().ParamByName(QStringLiteral("Cliente")).SetValue(Cliente);
  sdsAux->ExecSQL();
  return iClasse;
}

// Condicao 2 is met by the number of vehicles alone; 1 also looks at their services; any other
// value gives false. An empty Marca, Modelo or Local, or an Aquisicao of 0, leaves that
// restriction out.
bool TdmIntegracaoTrovDMSFuncoesGerais::TestaParametroClassificacao(TSQLConnection* Conexao, int /*Empresa*/,
                                                                    int Cliente, int NroVeiculos, int Aquisicao,
                                                                    int Condicao, const QString& Marca,
                                                                    const QString& Modelo, const QString& Local,
                                                                    const QString& NovoUsado, const QString& BancoDados,
                                                                    const QString& DataProcessamento)
{
  // The handler of the classification (or the caller's) stays as it is.
  sdsAux->SetSQLConnection(Conexao);
  // Inside a classification the kind is already set and stays; only a new module takes it from the
  // argument.
  if (sPbBanco.isEmpty())
    sPbBanco = BancoDados;
  const QDate dProcessamento = DataDoTexto(DataProcessamento);

  // The count and the list of chassis below use the same filter text and the same values, so they
  // select the same vehicles.
  QVariantMap mValores{{QStringLiteral("Cliente"), Cliente}};
  QString sFiltro = FiltroValores(QStringLiteral("FA.MARCA"), QStringLiteral("Marca"),
                                  ValoresDaLista(AjustaAspasFinais(Marca)), mValores) +
                    FiltroValores(QStringLiteral("MO.MODELO"), QStringLiteral("Modelo"),
                                  ValoresDaLista(AjustaAspasFinais(Modelo)), mValores);
  // The outer parentheses keep the "or" between pairs from breaking the other conditions:
  // "1.1,2.3" gives " and ((FS.EMPRESA = 1 and FS.REVENDA = 1) or (FS.EMPRESA = 2 and FS.REVENDA =
  // 3))".
  if (!Local.trimmed().isEmpty())
    sFiltro += QStringLiteral(" and (") +
               SQLEmpresaRevendaLocal(Local, QStringLiteral("FS.EMPRESA"), QStringLiteral("FS.REVENDA"), 0,
                                      QStringLiteral(",")) +
               u')';
  // Only the first letter counts; a text that starts with neither N nor U takes in new and used
  // vehicles alike.
  if (NovoUsado.startsWith(u'N'))
    sFiltro += QStringLiteral(" and VE.NOVO_USADO = 'N'");
  else if (NovoUsado.startsWith(u'U'))
    sFiltro += QStringLiteral(" and VE.NOVO_USADO = 'U'");
  if (Aquisicao > 0) {
    sFiltro += QStringLiteral(" and FS.DTA_VENDA >= :Aquisicao");
    // Counts back in calendar months, and Qt shortens the day where needed: one month before
    // 2024-03-31 is 2024-02-29.
    mValores.insert(QStringLiteral("Aquisicao"), dProcessamento.addMonths(-Aquisicao));
  }

  TConsultaSds q(sdsAux);
  // A parameter set always asks for at least one vehicle: a count of 0 would take in every
  // customer.
  const int iVeiculos = int(q.Numero(QStringLiteral("select count(FP.CHASSI) NRO_VEICULOS") +
                                         QString::fromLatin1(sVeiculosDoCliente) + sFiltro,
                                     mValores));
  const bool bVeiculos = iVeiculos >= std::max(NroVeiculos, 1);
  if (Condicao == 2)
    return bVeiculos;
  // With too few vehicles the answer is already known, so the service queries for each chassis are
  // spared.
  if (Condicao != 1 || !bVeiculos)
    return false;

  for (const std::vector<QVariant>& linha :
       q.Linhas(QStringLiteral("select FP.CHASSI") + QString::fromLatin1(sVeiculosDoCliente) + sFiltro, mValores)) {
    int iDevidas = 0;
    if (BuscaNroRevisoes(Conexao, linha.at(0).toString(), BancoDados, 0, DataProcessamento, iDevidas) != iDevidas)
      return false;
  }
  return true;
}

// Compares the maintenance plan of one chassis with its history: the total due goes out through
// TotalRevisoes and the number found done is returned. A chassis with no follow-up record is no
// error; its age and kilometres count as 0.
int TdmIntegracaoTrovDMSFuncoesGerais::BuscaNroRevisoes(TSQLConnection* Conexao, const QString& Chassi,
                                                        const QString& BancoDados, int /*Empresa*/,
                                                        const QString& DataProcessamento, int& TotalRevisoes)
{
  // Cleared before any query, so a failure further on doesn't leave an old total with the caller.
  TotalRevisoes = 0;
  Prepara(sdsAuxClassificacao, Conexao, BancoDados);
  const QDate dProcessamento = DataDoTexto(DataProcessamento);
  TConsultaSds q(sdsAuxClassificacao);
  QVariantMap mValores{{QStringLiteral("Chassi"), Chassi}};

  // Age in whole months of 30.4375 days from the first sale, and the kilometres run meanwhile.
  int iMeses = 0;
  int iKmMedia = 0;
  if (const auto ficha = q.PrimeiraLinha(QStringLiteral("select KM_MEDIA, coalesce(DTA_PRIMEIRA_VENDA,DTA_VENDA)"
                                                        " from OFI_FICHA_SEGUIMENTO where CHASSI = :Chassi"),
                                         mValores)) {
    iKmMedia = ficha->at(0).toInt();
    // The cast drops the fraction: 365 days give 11.99 and count as 11 months, 366 days give 12.
    // Without a sale date the age stays 0.
    if (!ficha->at(1).isNull())
      iMeses = int(double(ficha->at(1).toDate().daysTo(dProcessamento)) / 30.4375);
  }
  mValores.insert(QStringLiteral("Meses"), iMeses);
  // Multiplied as double so that large averages can't overflow int; 1500 km a month over 10 months
  // give 15000.
  mValores.insert(QStringLiteral("Km"), double(iKmMedia) * iMeses);

  // An item is due as soon as either limit is reached: at 10 months and 15000 km, one set for
  // 15000 km or 12 months already counts. The %1 in the table list is filled with nothing here.
  TotalRevisoes =
      int(q.Numero(QStringLiteral("select count(*) NRO_SERVICOS") + QString::fromLatin1(sItensDoCiclo).arg(QString()) +
                       QStringLiteral(" and (ITENS.KM <= :Km or ITENS.QTD_MESES <= :Meses)"),
                   mValores));
  // Starts from the same plan, with the contact table added through %1. An item counts when a
  // contact of the chassis has its revision type and a service order line with SITUACAO 'N' covers
  // its labour code.
  return int(q.Numero(
      QStringLiteral("select count(*) NRO_SERVICOS") +
          QString::fromLatin1(sItensDoCiclo).arg(QStringLiteral(", CAC_CONTATO CC")) +
          QStringLiteral(" and CC.CHASSI = FICHA.CHASSI and ITENS.TIPO_REVISAO_SERVICO = CC.TIPO_REVISAO_SERVICO"
                         " and ITENS.MAODEOBRA in (select OSS.MAODEOBRA from OFI_SERVICO_OS OFO, OFI_SERVICO OSS"
                         " where OFO.EMPRESA = CC.EMPRESA and OFO.REVENDA = CC.REVENDA and OFO.CONTATO = CC.CONTATO"
                         " and OSS.EMPRESA = OFO.EMPRESA and OSS.SERVICO = OFO.SERVICO"
                         " and OSS.MAODEOBRA = ITENS.MAODEOBRA and OFO.SITUACAO = 'N')"),
      mValores));
}

// Repairs a quoted list whose end was cut off. Text after the last quote goes, and with an odd
// number of quotes the unfinished value goes too: 'AB','C has three quotes, is cut to 'AB',' and
// then to 'AB'. A list without quotes is returned as it is.
QString TdmIntegracaoTrovDMSFuncoesGerais::AjustaAspasFinais(const QString& sTexto)
{
  const qsizetype iAspas = sTexto.count(u'\'');
  if (sTexto.isEmpty() || iAspas == 0)
    return sTexto;
  QString s = sTexto;
  auto cortaAteAspa = [&s] {
    while (!s.isEmpty() && !s.endsWith(u'\''))
      s.chop(1);
  };
  cortaAteAspa();
  // An odd count means the last quote opened a value that was never closed, so it is removed along
  // with everything back to the quote before it.
  if (iAspas % 2 != 0) {
    s.chop(1);
    cortaAteAspa();
  }
  return s;
}

// Reads the list one character at a time. bAspas tells whether the position is inside quotes, and
// bCitado whether the current value had any. The list 'A''B', C gives the values A'B and C.
QStringList TdmIntegracaoTrovDMSFuncoesGerais::ValoresDaLista(const QString& sLista)
{
  QStringList lValores;
  QString sValor;
  bool bAspas = false;
  bool bCitado = false;
  auto fecha = [&] {
    // Quoted values keep their blanks and unquoted ones are trimmed. Empty values are dropped,
    // even when written as a pair of quotes.
    const QString s = bCitado ? sValor : sValor.trimmed();
    if (!s.isEmpty())
      lValores << s;
    sValor.clear();
    bCitado = false;
  };
  for (qsizetype i = 0; i < sLista.size(); ++i) {
    const QChar c = sLista.at(i);
    if (c == u'\'') {
      // A doubled quote inside a quoted value stands for one quote character; the index skips the
      // second so that it doesn't close the value.
      if (bAspas && i + 1 < sLista.size() && sLista.at(i + 1) == u'\'') {
        sValor += c;
        ++i;
      } else {
        // Whatever stood before the opening quote, such as the blank after a comma, is not part of
        // the value.
        if (!bAspas)
          sValor.clear();
        bAspas = !bAspas;
        bCitado = true;
      }
    } else if (c == u',' && !bAspas) {
      fecha();
    } else if (bAspas || !bCitado) {
      sValor += c;
    }
  }
  // The last value has no comma after it, so it is closed here.
  fecha();
  return lValores;
}

QString TdmIntegracaoTrovDMSFuncoesGerais::SQLEmpresaRevendaLocal(const QString& PListaEmpresas,
                                                                  const QString& PCampoEmpresa,
                                                                  const QString& PCampoRevenda, int Opcao,
                                                                  const QString& Separador)
{
  QStringList lPartes;
  for (const QString& sItem : PListaEmpresas.split(Separador)) {
    // Blank items, such as the one after a final separator, are skipped and not refused.
    if (sItem.trimmed().isEmpty())
      continue;
    // An item without a point is taken as a company alone. That works for the company lists, but
    // option 0 needs the dealership too and throws, because Inteiro refuses the empty text.
    const qsizetype iPonto = sItem.indexOf(u'.');
    const int iEmpresa = Inteiro(iPonto < 0 ? sItem : sItem.left(iPonto));
    if (Opcao == 0)
      lPartes << QStringLiteral("(%1 = %2 and %3 = %4)")
                     .arg(PCampoEmpresa)
                     .arg(iEmpresa)
                     .arg(PCampoRevenda)
                     .arg(Inteiro(iPonto < 0 ? QString() : sItem.mid(iPonto + 1)));
    else
      lPartes << QString::number(iEmpresa);
  }
  if (Opcao == 0)
    return lPartes.join(QStringLiteral(" or "));
  // For "1.2,3.4" and field E, option 1 gives "E in (1,3)" and the remaining options "1,3".
  const QString sLista = lPartes.join(u',');
  return Opcao == 1 ? PCampoEmpresa + QStringLiteral(" in (") + sLista + u')' : sLista;
}
