// Server half: the checks a vehicle sale runs before it goes on (gatehouse release, older
// identical vehicles in stock, linked invoice types, payment conditions of a kind). They read
// and change nothing.
#include "modules/funcoes/FuncoesGeraisServer.h"

#include "app/Datas.h"
#include "db/Conexao.h"

#include <optional>

namespace {

constexpr qsizetype iTamanhoChaveAcesso = 44;

// A code typed as text that must be a whole number.
std::optional<qint64> CodigoDoTexto(const QString& s)
{
  bool bNumero = false;
  // Blanks around the number are accepted, but empty text, letters or a value beyond 64 bits give
  // no code: " 123 " gives 123 and "12A" gives nothing.
  const qint64 i = s.trimmed().toLongLong(&bNumero);
  return bNumero ? std::optional<qint64>(i) : std::nullopt;
}

} // namespace

// The invoice header, gatehouse and delivery schedule are left joins, so a proposal gives at least
// one row even before it is invoiced. Several matching headers or schedules give several rows, and
// one "N" among them is enough to refuse.
bool TdmFuncoesGeraisServer::PortariaLiberada(int pProposta, int pEmpresa, int pRevenda, QDate& pDtLiberacao)
{
  const TResultadoConsulta r =
      pPvConexao->Consulta(u"select GP.SITUACAO, AE.DTA_ENTREGA_PREVISTA from VEI_PROPOSTA VP"
                           " left join FAT_MOVIMENTO_CAPA FMC on (FMC.EMPRESA = VP.EMPRESA and FMC.REVENDA = VP.REVENDA"
                           " and FMC.CONTATO = VP.CONTATO)"
                           " left join GER_PORTARIA GP on (GP.EMPRESA = FMC.EMPRESA and GP.REVENDA = FMC.REVENDA"
                           " and GP.OPERACAO = FMC.FATOPERACAO)"
                           " left join VEI_AGENDA_ENTREGA AE on (AE.EMPRESA = VP.EMPRESA and AE.REVENDA = VP.REVENDA"
                           " and AE.PROPOSTA = VP.PROPOSTA)"
                           " where VP.EMPRESA = :EMPRESA and VP.REVENDA = :REVENDA and VP.PROPOSTA = :PROPOSTA"_qs,
                           {{u"EMPRESA"_qs, pEmpresa}, {u"REVENDA"_qs, pRevenda}, {u"PROPOSTA"_qs, pProposta}});
  // An unknown proposal is not released, and pDtLiberacao keeps the value the caller gave it.
  if (r.Vazio())
    return false;
  for (qsizetype i = 0; i < r.Quantidade(); ++i) {
    // Set before the status test, so the caller also gets a date when the answer is false. It is
    // overwritten row by row: with "S" then "N", the second row's date remains.
    pDtLiberacao = r.DataHora(i, u"DTA_ENTREGA_PREVISTA"_qs).date();
    // A missing gatehouse row is no "N": released.
    if (r.Texto(i, u"SITUACAO"_qs) == u"N")
      return false;
  }
  return true;
}

bool TdmFuncoesGeraisServer::ExisteVeiculosMaisAntigos(int pfEmpresa, int pfRevenda, int pfProposta,
                                                       const QString& pfVeiculo, QString& pfVeiculoMaisAntigo)
{
  // Cleared before any return, so a false answer never leaves an earlier vehicle in the caller's
  // variable.
  pfVeiculoMaisAntigo.clear();
  const std::optional<qint64> iVeiculo = CodigoDoTexto(pfVeiculo);
  if (!iVeiculo)
    return false;
  const TResultadoConsulta r = pPvConexao->Consulta(
      u"select V.VEICULO from VEI_VEICULO V"
      " inner join OFI_FICHA_SEGUIMENTO F on (F.CHASSI = V.CHASSI)"
      " inner join VEI_SITUACAO S on (S.EMPRESA = V.EMPRESA and S.SITUACAO = V.SITUACAO),"
      " VEI_VEICULO O"
      " inner join OFI_FICHA_SEGUIMENTO FO on (FO.CHASSI = O.CHASSI)"
      " inner join VEI_SITUACAO SO on (SO.EMPRESA = O.EMPRESA and SO.SITUACAO = O.SITUACAO)"
      " where O.EMPRESA = :EMPRESA and O.VEICULO = :VEICULO"
      " and V.EMPRESA = O.EMPRESA and V.VEICULO <> O.VEICULO"
      " and V.DTA_COMPRA_FABRICA < O.DTA_COMPRA_FABRICA"
      " and F.MODELO = FO.MODELO and F.COR = FO.COR"
      " and coalesce(F.OPCIONAIS, 'X') = coalesce(FO.OPCIONAIS, 'X')"
      " and F.ANO_FABRICACAO = FO.ANO_FABRICACAO and F.ANO_MODELO = FO.ANO_MODELO"
      " and coalesce(V.PACOTE, 'X') = coalesce(O.PACOTE, 'X')"
      " and S.LOCALIZACAO = 'E'"
      " and not exists (select 1 from VEI_PROPOSTA P where P.EMPRESA = :EMPRESA and P.REVENDA = :REVENDA"
      " and P.PROPOSTA <> :PROPOSTA and P.VEICULO = V.VEICULO and P.SITUACAO <> '8')"
      " order by V.DTA_COMPRA_FABRICA desc, V.VEICULO"_qs,
      {{u"EMPRESA"_qs, pfEmpresa},
       {u"REVENDA"_qs, pfRevenda},
       {u"PROPOSTA"_qs, pfProposta},
       {u"VEICULO"_qs, *iVeiculo}});
  if (r.Vazio())
    return false;
  // The descending order puts the latest of the earlier purchases first. For a vehicle bought on
  // 10 March, with candidates of 1 March and 5 February, the one of 1 March is returned.
  pfVeiculoMaisAntigo = r.Texto(0, u"VEICULO"_qs);
  return true;
}

// Answers true when the sale may go on. The linked types are read first, then the vehicle's
// invoices, and only a last invoice of a type outside the list gives false with a message.
bool TdmFuncoesGeraisServer::VerificaTransacoesVinculadas(int iPfEmpresa, const QString& sPfVeiculo,
                                                          const QString& sPfTransacao, QString& sPfMensErro)
{
  sPfMensErro.clear();
  const TResultadoConsulta Vinculadas = pPvConexao->Consulta(
      u"select L.TIPO_TRANSACAO_VINCULADA, T.DES_TIPO_TRANSACAO from FAT_TIPO_TRANSACAO_VINCULADA L"
      " left join FAT_TIPO_TRANSACAO T on (T.TIPO_TRANSACAO = L.TIPO_TRANSACAO_VINCULADA)"
      " where L.TIPO_TRANSACAO = :TIPO_TRANSACAO order by L.TIPO_TRANSACAO_VINCULADA"_qs,
      {{u"TIPO_TRANSACAO"_qs, sPfTransacao}});
  // A transaction type with no linked types sets no condition, so the vehicle's invoices are not
  // even queried.
  if (Vinculadas.Vazio())
    return true;

  const std::optional<qint64> iVeiculo = CodigoDoTexto(sPfVeiculo);
  if (!iVeiculo)
    return true; // no such vehicle, no invoice of it
  // Looks across the whole company, not one dealership, and only at invoices with status 'F'. The
  // descending processing date makes row 0 the last one, which the steps below rely on.
  const TResultadoConsulta Notas = pPvConexao->Consulta(
      u"select FMC.NUMERO_NOTA_FISCAL, FMC.SERIE_NOTA_FISCAL, FMC.TIPO_TRANSACAO, FMC.DTA_ENTRADA_SAIDA"
      " from FAT_MOVIMENTO_VEICULO FMV"
      " inner join FAT_MOVIMENTO_CAPA FMC on (FMC.EMPRESA = FMV.EMPRESA and FMC.REVENDA = FMV.REVENDA"
      " and FMC.NUMERO_NOTA_FISCAL = FMV.NUMERO_NOTA_FISCAL and FMC.SERIE_NOTA_FISCAL = FMV.SERIE_NOTA_FISCAL"
      " and FMC.TIPO_TRANSACAO = FMV.TIPO_TRANSACAO and FMC.CONTADOR = FMV.CONTADOR)"
      " inner join VEI_VEICULO V on (V.EMPRESA = FMV.EMPRESA and V.VEICULO = FMV.VEICULO)"
      " where FMV.EMPRESA = :EMPRESA and FMV.VEICULO = :VEICULO and FMC.STATUS = 'F'"
      " order by FMC.DTA_PROCESSAMENTO desc"_qs,
      {{u"EMPRESA"_qs, iPfEmpresa}, {u"VEICULO"_qs, *iVeiculo}});
  // A vehicle with no such invoice passes, as there is no last type to compare.
  if (Notas.Vazio())
    return true;
  const QString sUltimoTipo = Notas.Texto(0, u"TIPO_TRANSACAO"_qs);
  // Only the last invoice decides. If the linked type is A and the vehicle had an A and then a B,
  // the check fails although an A exists.
  if (Vinculadas.Localiza(u"TIPO_TRANSACAO_VINCULADA"_qs, sUltimoTipo) >= 0)
    return true;

  // Collected line by line, an empty entry giving a blank line. The closing loop ends every line
  // with a line break, the last one included.
  QStringList l;
  l << u"Nota do tipo ["_qs + sPfTransacao + u"] está vinculada as seguintes transações:"_qs << QString();
  for (qsizetype i = 0; i < Vinculadas.Quantidade(); ++i)
    l << u'[' + Vinculadas.Texto(i, u"TIPO_TRANSACAO_VINCULADA"_qs) + u"] "_qs +
             Vinculadas.Texto(i, u"DES_TIPO_TRANSACAO"_qs);
  l << QString() << u"Última nota emitida para o veículo ["_qs + sPfVeiculo + u"]:"_qs;
  l << u"-Nota: "_qs + Notas.Texto(0, u"NUMERO_NOTA_FISCAL"_qs)
    << u"-Série: "_qs + Notas.Texto(0, u"SERIE_NOTA_FISCAL"_qs) << u"-Transação: "_qs + sUltimoTipo
    << u"-Data: "_qs + Notas.DataHora(0, u"DTA_ENTRADA_SAIDA"_qs).date().toString(FormatoDataCurta());
  l << QString() << u"*VERIFIQUE O CADASTRO DE TIPOS DE TRANSAÇÃO*"_qs;
  for (const QString& sLinha : l)
    sPfMensErro += sLinha + u'\n';
  return false;
}

// Counts the payment lines of a proposal or contact whose condition is of the asked kind. 0 means
// none and -1 a number that could not be read, so callers must not treat every non-zero answer as
// a count.
int TdmFuncoesGeraisServer::VerificaCondPagto(int pEmpresa, int pRevenda, const QString& sPfTipoDeConsulta,
                                              const QString& sPfNrContato, const QString& sPfNrProposta)
{
  // With neither number there is nothing to count, which is answered as 0 and not as a failure.
  if (sPfNrContato.isEmpty() && sPfNrProposta.isEmpty())
    return 0;
  // The proposal wins when both numbers are given. This one flag picks the number, the table and
  // the key column together, so the three always agree.
  const bool bProposta = !sPfNrProposta.isEmpty();
  // The number is checked before it is written into the statement; one that is not a number
  // counts as a failed query.
  const std::optional<qint64> iNumero = CodigoDoTexto(bProposta ? sPfNrProposta : sPfNrContato);
  if (!iNumero) {
    // The message is left on the connection because the -1 alone does not tell the caller which
    // text was refused.
    pPvConexao->SetMensagemErro(
        QStringLiteral("'%1' não é um número válido.").arg(bProposta ? sPfNrProposta : sPfNrContato));
    return -1;
  }
  // Stays empty for any kind other than "D", "B" and "A", and then every payment line with a
  // registered condition is counted.
  QString sCondicao;
  if (sPfTipoDeConsulta == u"D")
    sCondicao = u" and C.TIPO_PAGTO <> 'D'"_qs;
  else if (sPfTipoDeConsulta == u"B")
    sCondicao = u" and C.TIPO_PAGTO <> 'D' and C.BLOQUEIA_CREDITO = 'S'"_qs;
  else if (sPfTipoDeConsulta == u"A")
    sCondicao = u" and C.TIPO_PAGTO in ('A', 'B', 'H', 'R')"_qs;
  // The pieces are put in as text, not bound: fixed names and conditions, and numbers already
  // converted. Proposal "120" with kind "D", company 1 and dealership 2 reads VEI_PAGAMENTO and
  // ends in "P.EMPRESA = 1 and P.REVENDA = 2 and P.PROPOSTA = 120 and C.TIPO_PAGTO <> 'D'". The %6
  // follows %5 directly, so each condition must begin with its own blank.
  return pPvConexao->ExecutaSQLInteger(
      u"select count(*) from %1 P"
      " inner join FAT_CONDICAO_PAGAMENTO C on (C.EMPRESA = P.EMPRESA and C.CONDICAO = P.CONDICAO)"
      " where P.EMPRESA = %2 and P.REVENDA = %3 and P.%4 = %5%6"_qs.arg(
          bProposta ? u"VEI_PAGAMENTO"_qs : u"OFI_FORMA_PAGAMENTO"_qs, QString::number(pEmpresa),
          QString::number(pRevenda), bProposta ? u"PROPOSTA"_qs : u"CONTATO"_qs, QString::number(*iNumero), sCondicao));
}

bool TdmFuncoesGeraisServer::EhNDAntecipacaoPagto(int pEmpresa, int pRevenda, const QString& sPfChaveRef)
{
  // An access key has 44 characters: a longer text is no key of an invoice.
  if (sPfChaveRef.isEmpty() || sPfChaveRef.size() > iTamanhoChaveAcesso)
    return false;
  // Only the existence of a row matters, hence the constant column. The key must belong to an
  // invoice of the given company and dealership that has both MODALIDADE 'E' and TIPO_NF_CREDDEB
  // '06'; a key found under another dealership answers false.
  return !pPvConexao
              ->Consulta(u"select 1 UM from FAT_MOVIMENTO_CAPA where NFE_CHAVE_ACESSO = :CHAVE"
                         " and EMPRESA = :EMPRESA and REVENDA = :REVENDA and MODALIDADE = 'E'"
                         " and TIPO_NF_CREDDEB = '06'"_qs,
                         {{u"CHAVE"_qs, sPfChaveRef}, {u"EMPRESA"_qs, pEmpresa}, {u"REVENDA"_qs, pRevenda}})
              .Vazio();
}
