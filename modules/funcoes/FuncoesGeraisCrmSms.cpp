// CRM SMS messages: whether SMS is used and switched on per kind, the customer's mobile number,
// the message made from the dealership's template and recorded as a contact (or a follow-up),
// the query of the waiting messages, and the hand-over of sending to the general-functions
// library, whose provider "HUMAN" is this module's SMS gateway. Values reach SQL only as bound
// parameters.

#include "modules/funcoes/FuncoesGeraisServer.h"

#include "app/Aplicacao.h"
#include "app/Datas.h"
#include "app/DialetoBanco.h"
#include "app/MensagemCallback.h"
#include "db/Conexao.h"
#include "db/SQLDataSet.h"
#include "modules/geral/GeralServer.h"

namespace {

// Describes one message kind. The null pointers are part of the rules: they decide whether a kind
// can be switched on, whether it needs a template and whether the tag text is put into it.
struct TTipoSMS
{
  QChar cTipo;
  // Holds accented UTF-8 text, so it has to be read with fromUtf8; the column names below are
  // plain ASCII and can go through QLatin1String.
  const char* sDescricao;
  const char* sSwitch;   // CAC_PARAMETRO column; nullptr: never on
  const char* sTemplate; // CAC_PARAMETRO column; nullptr: the tag text is the message
  const char* sTag;      // filled from the tag text; nullptr: none
};

// The first row with a matching letter wins, so the letters must stay unique. The switch and
// template names are looked up in a "select *" of CAC_PARAMETRO, so a new row needs its columns
// there. 'T' has a template but no tag, because its values come from the proposal's delivery.
const TTipoSMS TiposSMS[] = {
    {u'A', "Abertura de O.S.", "SMS_ABERTURA_OS", "SMS_ABERTURA_OS_CARTA", "<NRO OS>"},
    {u'I', "Início de Serviço", "SMS_INICIO_OS", "SMS_INICIO_OS_CARTA", "<NRO OS>"},
    {u'C', "Conclusão de O.S.", "SMS_CONCLUSAO_OS", "SMS_CONCLUSAO_OS_CARTA", "<NRO OS>"},
    {u'P', "Recebimento de Peça Requisitada", "SMS_PECA_REQ", "SMS_PECA_REQ_CARTA", "<DES ITEM ESTOQUE>"},
    {u'O', "Orçamento", "SMS_ORCAMENTO", "SMS_ORCAMENTO_CARTA", "<NRO ORCAMENTO>"},
    {u'S', "Vencimento de Seguro", "SMS_SEGURO", "SMS_SEGURO_CARTA", "<DTA VEN SEGURO>"},
    {u'R', "Revisão", "SMS_REVISAO", "SMS_REVISAO_CARTA", "<DES REVISAO>"},
    {u'N', "Aniversário", "SMS_ANIVER", "SMS_ANIVER_CARTA", "<DTA ANIVERSARIO>"},
    {u'E', "Recall", "SMS_RECALL", "SMS_RECALL_CARTA", "<DES RECALL>"},
    {u'G', "Agendamento da Oficina", "SMS_AGENDA", "SMS_AGENDA_CARTA", "<DTA AGENDAMENTO>"},
    {u'T', "Entrega do veículo(Pós Venda)", "SMS_ENTREGA_VEI", "SMS_ENTREGA_VEI_CARTA", nullptr},
    {u'M', "Mala Direta", nullptr, nullptr, nullptr},
};

const TTipoSMS* TipoSMS(const QString& sTipo)
{
  // Only the first character counts, so the empty text has to leave before at(0) is reached.
  if (sTipo.isEmpty())
    return nullptr;
  for (const TTipoSMS& t : TiposSMS)
    if (t.cTipo == sTipo.at(0))
      return &t;
  return nullptr;
}

QString DescricaoTipo(const QString& sTipo)
{
  const TTipoSMS* t = TipoSMS(sTipo);
  // An unknown kind gives an empty description, which then shows as empty brackets in the
  // warnings.
  return t ? QString::fromUtf8(t->sDescricao) : QString();
}

QJsonValue Envia(TDBXCallback* cb, const char* sTipo, const QString& sTexto)
{
  // The message kind and the text travel as one string with SeparadorMensagem between them.
  // Without a callback the answer is a null JSON value, which a confirmation does not take for a
  // yes.
  return cb ? cb->Execute(QJsonValue(QLatin1String(sTipo) + SeparadorMensagem.toString() + sTexto)) : QJsonValue();
}

QString PrimeiraPalavraDe(const QString& s)
{
  // "MARIA DA SILVA" gives "MARIA". A leading blank would give an empty text, which is why the
  // message code trims its values first.
  const qsizetype i = s.indexOf(u' ');
  return i < 0 ? s : s.left(i);
}

} // namespace

QDateTime TdmFuncoesGeraisServer::TextoParaDataHora(const QString& sTexto)
{
  // The whole text has to fit a format, so the shorter forms need entries of their own. A date
  // alone is accepted and means midnight.
  for (const QString& sFormato :
       {FormatoDataCurta() + u' ' + FormatoHora(), FormatoDataCurta() + u" HH:mm"_qs, FormatoDataCurta()}) {
    const QDateTime dt = QDateTime::fromString(sTexto.trimmed(), sFormato);
    if (dt.isValid())
      return dt;
  }
  // A text that fits no format raises an exception instead of returning an invalid date. The
  // follow-up methods catch it and turn it into an error message.
  throw EDatabaseError(QStringLiteral("'%1' não é uma data e hora válida.").arg(sTexto));
}

QString TdmFuncoesGeraisServer::DataHoraParaTexto(const QDateTime& dt)
{
  // This is the first format TextoParaDataHora tries. The two must change together, or date-times
  // would no longer survive the trip between the halves.
  return dt.toString(FormatoDataCurta() + u' ' + FormatoHora());
}

QString TdmFuncoesGeraisServer::PrimeiraPalavra(const QString& sTexto) { return PrimeiraPalavraDe(sTexto); }

bool TdmFuncoesGeraisServer::UsaSMS(int iPfEmpresa, int iPfRevenda)
{
  return pPvConexao
             ->Consulta(u"select ENVIAR_MENSAGEM_SMS from CAC_PARAMETRO where EMPRESA = :E and REVENDA = :R"_qs,
                        {{u"E"_qs, iPfEmpresa}, {u"R"_qs, iPfRevenda}})
             .Texto(0, u"ENVIAR_MENSAGEM_SMS"_qs) == u"S";
}

bool TdmFuncoesGeraisServer::SMSCliente(int iPfCliente, int& iPfCodPais, int& iPfDDD, int& iPfCelular)
{
  // The dealership checked is the one the application is running in, as the customer alone does
  // not name one.
  if (!UsaSMS(pPvAplicacao->Empresa(), pPvAplicacao->Revenda()))
    return false;
  const TResultadoConsulta r = pPvConexao->Consulta(
      u"select ACEITA_SMS, PAIS_CELULAR, DDD_CELULAR, CELULAR from FAT_CLIENTE where CLIENTE = :C"_qs,
      {{u"C"_qs, iPfCliente}});
  // Anything but 'S' in ACEITA_SMS counts as a refusal. Both checks come before the outputs are
  // touched, so a false result leaves the caller's values alone.
  if (r.Vazio() || r.Texto(0, u"ACEITA_SMS"_qs) != u"S")
    return false;
  iPfCodPais = r.Inteiro(0, u"PAIS_CELULAR"_qs);
  iPfDDD = r.Inteiro(0, u"DDD_CELULAR"_qs);
  // The parts of the number stay separate. A nine-digit mobile number fits a 32-bit int, whose
  // limit is 2147483647, but with a two-digit area code joined to it the eleven digits would not.
  iPfCelular = r.Inteiro(0, u"CELULAR"_qs);
  return true;
}

bool TdmFuncoesGeraisServer::SMSTipoOSConfigurado(const QString& sTipoOS, const TResultadoConsulta& Parametros)
{
  // False stands when no known letter occurs in the order type.
  bool bConfigurado = false;
  const std::pair<QChar, const char*> Letras[] = {
      {u'I', "SMS_OS_INTERNA"}, {u'E', "SMS_OS_EXTERNA"}, {u'G', "SMS_OS_GARANTIA"}, {u'R', "SMS_OS_REVISAO"}};
  // The order type may hold several letters, and each match overwrites the one before, so the last
  // match in the list's order decides. For "IG" the internal switch is read first and the warranty
  // switch then replaces it.
  for (const auto& [cLetra, sColuna] : Letras)
    if (sTipoOS.contains(cLetra))
      bConfigurado = Parametros.Texto(0, QLatin1String(sColuna)) == u"S";
  // For this brand the letter C follows the warranty switch and has the last word: "RC" ends with
  // SMS_OS_GARANTIA, whatever SMS_OS_REVISAO says. For other brands C has no effect.
  if (pPvAplicacao->Marca() == u"SCA" && sTipoOS.contains(u'C'))
    bConfigurado = Parametros.Texto(0, u"SMS_OS_GARANTIA"_qs) == u"S";
  return bConfigurado;
}

bool TdmFuncoesGeraisServer::SMSConfigurado(int iPfEmpresa, int iPfRevenda, const QString& sPfTipoSMS,
                                            const QString& sPfTipoOS)
{
  // The whole row is read because the switch's column name comes from the kind table, and
  // SMSTipoOSConfigurado takes further columns from the same result.
  const TResultadoConsulta r =
      pPvConexao->Consulta(u"select * from CAC_PARAMETRO where EMPRESA = :E and REVENDA = :R"_qs,
                           {{u"E"_qs, iPfEmpresa}, {u"R"_qs, iPfRevenda}});
  const TTipoSMS* t = TipoSMS(sPfTipoSMS);
  // The order of the tests matters: the kind must be known before its switch is read, and the row
  // must exist before its column is. 'M' has no switch and so ends here with false.
  if (!t || !t->sSwitch || r.Vazio() || r.Texto(0, QLatin1String(t->sSwitch)) != u"S")
    return false;
  // Messages about a workshop order need two switches on: that of the message kind and that of the
  // order type.
  if (t->cTipo == u'A' || t->cTipo == u'I' || t->cTipo == u'C')
    return SMSTipoOSConfigurado(sPfTipoOS, r);
  return true;
}

void TdmFuncoesGeraisServer::SetSQLsdsEnviaSMS()
{
  TSQLDataSet* sds = Sds(u"sdsEnviaSMS"_qs);
  // The dataset is closed before its text changes and stays closed here; the caller opens it once
  // the parameters are set.
  sds->Close();
  // The first half takes contacts, the second follow-ups; ORIGEM 'C' or 'P' tells them apart, and
  // PROVIDENCIA is 0 for a contact. Both halves must keep the same seventeen columns in the same
  // order, with casts giving the literals equal types. A null STATUS_SMS marks a message still
  // waiting. DESTINO_SMS joins the number's parts: 55, 11 and 999999999 give "5511999999999". The
  // tests above zero also drop rows where a part is null.
  sds->SetCommandText(
      u"select C.EMPRESA, C.REVENDA, C.CONTATO, C.CLIENTE, C.SMS, C.PAIS_CELULAR_SMS, C.DDD_CELULAR_SMS,"
      " C.CELULAR_SMS, cast(cast(C.PAIS_CELULAR_SMS as varchar(100)) || cast(C.DDD_CELULAR_SMS as varchar(100)) ||"
      " cast(C.CELULAR_SMS as varchar(100)) as varchar(300)) as DESTINO_SMS, C.STATUS_SMS, C.TIPO_SMS,"
      " F.NOME, C.DTA_CONTATO as DATA, 0 as PROVIDENCIA, cast('C' as char(1)) as ORIGEM,"
      " cast('Contato' as varchar(12)) as DES_ORIGEM, cast('S' as char(1)) as GRAVA"
      " from CAC_CONTATO C join FAT_CLIENTE F on F.CLIENTE = C.CLIENTE"
      " where C.EMPRESA = :EMPRESA and C.REVENDA = :REVENDA and C.ORIGEM = 'A' and C.STATUS_SMS is null"
      " and C.PAIS_CELULAR_SMS > 0 and C.DDD_CELULAR_SMS > 0 and C.CELULAR_SMS > 0"
      " union"
      " select P.EMPRESA, P.REVENDA, P.CONTATO, C.CLIENTE, P.SMS, P.PAIS_CELULAR_SMS, P.DDD_CELULAR_SMS,"
      " P.CELULAR_SMS, cast(cast(P.PAIS_CELULAR_SMS as varchar(100)) || cast(P.DDD_CELULAR_SMS as varchar(100)) ||"
      " cast(P.CELULAR_SMS as varchar(100)) as varchar(300)), P.STATUS_SMS, P.TIPO_SMS,"
      " F.NOME, P.DTA_PROVIDENCIA, P.PROVIDENCIA, cast('P' as char(1)), cast('Providência' as varchar(12)),"
      " cast('S' as char(1))"
      " from CAC_PROVIDENCIA P join CAC_CONTATO C on C.EMPRESA = P.EMPRESA and C.REVENDA = P.REVENDA"
      " and C.CONTATO = P.CONTATO join FAT_CLIENTE F on F.CLIENTE = C.CLIENTE"
      " where P.EMPRESA = :EMPRESA and P.REVENDA = :REVENDA and P.STATUS_SMS is null"
      " and P.PAIS_CELULAR_SMS > 0 and P.DDD_CELULAR_SMS > 0 and P.CELULAR_SMS > 0"_qs);
}

void TdmFuncoesGeraisServer::EmpresaRevendaDoContato(int iPfContato, int iPfCliente, int& iEmpresa, int& iRevenda)
{
  // The two references are input as well as output: they come in with the dealership to try first.
  const QVariantMap lChave{{u"E"_qs, iEmpresa}, {u"R"_qs, iRevenda}, {u"C"_qs, iPfContato}, {u"CL"_qs, iPfCliente}};
  // If the contact exists there for this customer, the incoming pair is right and stays as it is.
  if (!pPvConexao
           ->Consulta(u"select 1 from CAC_CONTATO where EMPRESA = :E and REVENDA = :R and CONTATO = :C"
                      " and CLIENTE = :CL"_qs,
                      lChave)
           .Vazio())
    return;
  // The number alone does not identify a contact, since it is looked up together with company and
  // dealership elsewhere. Among several matches for the customer, the one with the latest date
  // wins.
  const TResultadoConsulta r = pPvConexao->Consulta(
      u"select EMPRESA, REVENDA from CAC_CONTATO where CONTATO = :C and CLIENTE = :CL order by DTA_CONTATO desc"_qs,
      {{u"C"_qs, iPfContato}, {u"CL"_qs, iPfCliente}});
  // With no match at all, the pair also keeps its incoming values.
  if (!r.Vazio()) {
    iEmpresa = r.Inteiro(0, u"EMPRESA"_qs);
    iRevenda = r.Inteiro(0, u"REVENDA"_qs);
  }
}

bool TdmFuncoesGeraisServer::GeraContatoSMS(int iPfCliente, int iPfCodPais, int iPfDDD, int iPfCelular,
                                            const QString& sPfTipoSMS, const QString& sPfTextoTAG, bool bPfPerguntar,
                                            TDBXCallback* cbPfMensagem, const QString& sPfTipoOSOriginal, int iPfNroOS,
                                            int iPfNroContato, int iPfEmpresaProposta, int iPfRevendaProposta,
                                            int iPfPropostaProposta, int iPfTipoRevisaoServico,
                                            const QString& iPfChassi, const QString& iPfCampanhaRecall)
{
  // The method works in stages: find the dealership, refuse a repeated conclusion, read the
  // settings, build the text, ask the user and only then write. A return before the writing
  // therefore leaves no contact behind.
  int iEmpresa = pPvAplicacao->Empresa();
  int iRevenda = pPvAplicacao->Revenda();
  const TTipoSMS* t = TipoSMS(sPfTipoSMS);
  // An unknown kind becomes a null character, which matches none of the letters tested below.
  const QChar cTipo = t ? t->cTipo : QChar();
  const QString sDescricao = DescricaoTipo(sPfTipoSMS);
  QString sPfTipoOS = sPfTipoOSOriginal;
  if (cTipo == u'C')
    sPfTipoOS.remove(u'\'');
  QString sDescricaoOS;
  // Here the first match wins, in the order E, I, G: "GI" is shown as "Interna". The name is used
  // only in the question to the user and does not affect what is stored.
  for (const auto& [cLetra, sNome] : {std::pair{u'E', "Externa"}, {u'I', "Interna"}, {u'G', "Garantia"}})
    if (sDescricaoOS.isEmpty() && sPfTipoOS.contains(QChar(cLetra)))
      sDescricaoOS = QLatin1String(sNome);
  // The accented name is kept out of the loop, whose QLatin1String would garble UTF-8 text.
  if (sDescricaoOS.isEmpty() && sPfTipoOS.contains(u'R'))
    sDescricaoOS = QStringLiteral("Revisão");
  if (sDescricaoOS.isEmpty() && pPvAplicacao->Marca() == u"SCA" && sPfTipoOS.contains(u'C'))
    sDescricaoOS = QStringLiteral("Contrato PMS");

  // A message tied to an existing contact uses that contact's dealership, so its settings and
  // templates apply instead of those of the current one.
  if (iPfNroContato > 0)
    EmpresaRevendaDoContato(iPfNroContato, iPfCliente, iEmpresa, iRevenda);
  // This has to be built after the dealership is settled, as the settings and vehicle queries
  // below reuse it.
  const QVariantMap lEmpRev{{u"E"_qs, iEmpresa}, {u"R"_qs, iRevenda}};

  // One conclusion message per order.
  if (cTipo == u'C' && !pPvConexao
                            ->Consulta(u"select 1 from CAC_CONTATO where EMPRESA = :E and REVENDA = :R and ORIGEM = 'A'"
                                       " and NRO_OS = :OS and TIPO_SMS = 'C'"_qs,
                                       {{u"E"_qs, iEmpresa}, {u"R"_qs, iRevenda}, {u"OS"_qs, iPfNroOS}})
                            .Vazio())
    return false;

  const TResultadoConsulta par =
      pPvConexao->Consulta(u"select * from CAC_PARAMETRO where EMPRESA = :E and REVENDA = :R"_qs, lEmpRev);
  // A kind with a template needs its letter number in the settings; a kind without one only needs
  // the settings row. The pointer tests come first so that an unknown kind is not dereferenced.
  if (par.Vazio() || (t && t->sTemplate && par.Valor(0, QLatin1String(t->sTemplate)).isNull())) {
    Envia(cbPfMensagem, "mtWarning",
          QStringLiteral("Parâmetros não informados para o tipo de mensagem SMS selecionado [%1] (Parâmetros Calvera).")
              .arg(sDescricao));
    return false;
  }
  // 0 means that the caller gave no country code; any other value takes precedence over the
  // default in the settings.
  const int iCodPais = iPfCodPais != 0 ? iPfCodPais : par.Inteiro(0, u"PAIS_CELULAR_PADRAO"_qs);

  QString sMensagem;
  // For 'M' the tag text is already the whole message: no template is read and no tag in it is
  // replaced.
  if (cTipo == u'M') {
    sMensagem = sPfTextoTAG;
  } else {
    // The letter is looked up by company alone, not by dealership. An unknown kind reads nothing
    // and ends at the warning below with its empty text.
    if (t && t->sTemplate)
      sMensagem = pPvConexao
                      ->Consulta(u"select TEXTO from CAC_TEXTO_CARTA where EMPRESA = :E and TEXTO_CARTA = :T"_qs,
                                 {{u"E"_qs, iEmpresa}, {u"T"_qs, par.Valor(0, QLatin1String(t->sTemplate))}})
                      .Texto(0, u"TEXTO"_qs);
    // A letter that holds only blanks is treated like one that does not exist.
    if (sMensagem.trimmed().isEmpty()) {
      Envia(cbPfMensagem, "mtWarning",
            QStringLiteral("Carta não cadastrada para o tipo de mensagem SMS selecionado [%1].").arg(sDescricao));
      return false;
    }
    // Changes sMensagem in place, at each occurrence of the tag. The replacements run one after
    // another, so their order below matters.
    const auto Troca = [&](const QString& sTag, const QString& sValor) {
      if (sMensagem.contains(sTag))
        sMensagem.replace(sTag, sValor);
    };
    const QString sNomeCliente =
        pPvConexao->Consulta(u"select NOME from FAT_CLIENTE where CLIENTE = :C"_qs, {{u"C"_qs, iPfCliente}})
            .Texto(0, u"NOME"_qs)
            .trimmed();
    if (cTipo == u'T') {
      // The delivery is found by the proposal's own company and dealership, which may differ from
      // the pair used for the settings.
      const TResultadoConsulta e = pPvConexao->Consulta(
          u"select M.DES_MODELO, U.NOME from VEI_AGENDA_ENTREGA A"
          " left join GER_USUARIO U on U.USUARIO = A.USUARIO"
          " left join VEI_VEICULO V on V.EMPRESA = A.EMPRESA and V.VEICULO = A.VEICULO"
          " left join VEI_MODELO M on M.EMPRESA = V.EMPRESA and M.MODELO = V.MODELO"
          " where A.EMPRESA = :E and A.REVENDA = :R and A.PROPOSTA = :P"_qs,
          {{u"E"_qs, iPfEmpresaProposta}, {u"R"_qs, iPfRevendaProposta}, {u"P"_qs, iPfPropostaProposta}});
      Troca(u"<MODELO>"_qs, PrimeiraPalavraDe(e.Texto(0, u"DES_MODELO"_qs).trimmed()));
      Troca(u"<NOME CONSULTOR>"_qs, PrimeiraPalavraDe(e.Texto(0, u"NOME"_qs).trimmed()));
      // A delivery message greets by first name only. This must come before the general
      // replacement below: once the tag is gone, that step has nothing left to fill with the full
      // name. "MARIA DA SILVA" thus appears as "MARIA" here and in full for the other kinds.
      Troca(u"<NOME CLIENTE>"_qs, PrimeiraPalavraDe(sNomeCliente));
    }
    // The attendance serves two purposes: it names the scheduled consultant for an appointment
    // message and gives the chassis that narrows the search for the model.
    const TResultadoConsulta a = pPvConexao->Consulta(
        u"select A.CHASSI, V.NOME from OFI_ATENDIMENTO A left join FAT_VENDEDOR V on V.EMPRESA = A.EMPRESA"
        " and V.REVENDA = A.REVENDA and V.VENDEDOR = A.VENDEDOR_AGENDADO"
        " where A.EMPRESA = :E and A.REVENDA = :R and A.CONTATO = :C"_qs,
        {{u"E"_qs, iEmpresa}, {u"R"_qs, iRevenda}, {u"C"_qs, iPfNroContato}});
    const QString sChassiAtendimento = a.Texto(0, u"CHASSI"_qs).trimmed();
    if (cTipo == u'G' && !a.Vazio() && !a.Valor(0, u"NOME"_qs).isNull())
      Troca(u"<NOME CONSULTOR>"_qs, PrimeiraPalavraDe(a.Texto(0, u"NOME"_qs).trimmed()));
    if (sMensagem.contains(u"<NOME CLIENTE>"_qs) || sMensagem.contains(u"<PRIMEIRO NOME CLIENTE>"_qs)) {
      // The opening bracket is part of the tag, so replacing <NOME CLIENTE> does not touch
      // <PRIMEIRO NOME CLIENTE>.
      Troca(u"<NOME CLIENTE>"_qs, sNomeCliente);
      Troca(u"<PRIMEIRO NOME CLIENTE>"_qs, PrimeiraPalavraDe(sNomeCliente));
      QVariantMap lModelo = lEmpRev;
      lModelo.insert(u"CL"_qs, iPfCliente);
      QString sFiltroChassi;
      // The parameter and its condition are added together, so the statement never has one without
      // the other. Without a chassis the customer's current vehicles all qualify and the first row
      // returned gives the model.
      if (!sChassiAtendimento.isEmpty()) {
        lModelo.insert(u"CH"_qs, sChassiAtendimento);
        sFiltroChassi = u" and S.CHASSI = :CH"_qs;
      }
      const TResultadoConsulta m = pPvConexao->Consulta(
          u"select M.DES_MODELO from OFI_FICHA_SEGUIMENTO S join OFI_FICHA_PROPRIETARIO P on P.CHASSI = S.CHASSI"
          " join VEI_MODELO M on M.MODELO = S.MODELO and M.EMPRESA = S.EMPRESA"
          " where S.EMPRESA = :E and S.REVENDA = :R and P.CLIENTE = :CL and P.PROPRIETARIO_ATUAL = 'S'"_qs +
              sFiltroChassi,
          lModelo);
      Troca(u"<MODELO>"_qs, PrimeiraPalavraDe(m.Texto(0, u"DES_MODELO"_qs).trimmed()));
    }
    // The kind's own tag is filled last: for 'A' with the tag text "1234", "O.S. <NRO OS>" becomes
    // "O.S. 1234". 'T' has no such tag.
    if (t && t->sTag)
      Troca(QLatin1String(t->sTag), sPfTextoTAG);
  }

  if (bPfPerguntar) {
    QString sPergunta;
    // For messages about an order the question also names the order type when it is known, as in
    // "Abertura de O.S. - Externa".
    if (cTipo == u'A' || cTipo == u'I' || cTipo == u'C')
      sPergunta = QStringLiteral("Enviar mensagem SMS [%1] ao cliente?")
                      .arg(sDescricaoOS.isEmpty() ? sDescricao : sDescricao + u" - "_qs + sDescricaoOS);
    else if (cTipo == u'G')
      sPergunta = QStringLiteral("Enviar mensagem SMS [%1] ao cliente?").arg(sDescricao);
    else
      sPergunta = QStringLiteral("Confirma geração da mensagem SMS?");
    // Only a JSON true goes on. A missing callback answers null, so asking without one means that
    // nothing is written.
    if (Envia(cbPfMensagem, "mtConfirmation", sPergunta) != QJsonValue(true))
      return false;
  }

  QDateTime dtContato = pPvConexao->DataHora(false, true);
  // A delivery message is dated the next day at the hour in the settings: made on the 10th at
  // 15:00 with 09:00 set, it is dated the 11th at 09:00.
  if (cTipo == u'T')
    dtContato = QDateTime(dtContato.date().addDays(1), par.Valor(0, u"SMS_ENTREGA_HORA"_qs).toTime());

  // The record stays in a variable because the appointment reminder below reuses it and changes
  // only the text and the date.
  TContatoSMS c;
  c.sMensagem = sMensagem;
  // TipoSMS compared only the first letter, and only that letter is stored.
  c.sTipo = sPfTipoSMS.left(1);
  c.dtContato = dtContato;
  c.iTipoContato = par.Inteiro(0, u"TIPO_CONTATO_SMS"_qs);
  c.iSubTipoContato = par.Inteiro(0, u"SUB_TIPO_CONTATO_SMS"_qs);
  c.iFormaContato = par.Inteiro(0, u"FORMA_CONTATO_SMS"_qs);
  c.iOrigemTrafego = par.Inteiro(0, u"ORIGEM_TRAFEGO_SMS"_qs);
  c.iCodPais = iCodPais;
  c.iDDD = iPfDDD;
  c.iCelular = iPfCelular;
  c.iCliente = iPfCliente;
  c.iNroOS = iPfNroOS;
  // GravaContatoSMS uses this number to find the dealership again, by the same rule as above.
  c.iContatoOrigem = iPfNroContato;
  c.iTipoRevisao = iPfTipoRevisaoServico;
  c.sChassi = iPfChassi;
  c.sCampanhaRecall = iPfCampanhaRecall;
  bool bResultado = GravaContatoSMS(c, cbPfMensagem);

  // The reminder of a workshop appointment.
  const int iHorasLembrete = par.Inteiro(0, u"SMS_AGENDA_TEMPO"_qs);
  // A setting of 0 or less turns the reminder off.
  if (cTipo == u'G' && iHorasLembrete > 0) {
    // For an appointment the tag text is its date-time and must be readable as one. With 24 hours
    // set, an appointment on the 12th at 10:00 gives a reminder dated the 11th at 10:00. The
    // qint64 keeps the multiplication by 3600 out of int range limits.
    const QDateTime dtLembrete = MaisSegundos(TextoParaDataHora(sPfTextoTAG), -qint64(iHorasLembrete) * 3600);
    // The reminder is written only if it falls after the first message; for an appointment three
    // hours away with 24 hours set, it would already lie in the past.
    if (dtLembrete > dtContato) {
      c.sMensagem = u"Lembrete: "_qs + sMensagem;
      c.dtContato = dtLembrete;
      // A failed first contact stays reported: the result is False unless both were written.
      bResultado = GravaContatoSMS(c, cbPfMensagem) && bResultado;
    }
  }
  return bResultado;
}

bool TdmFuncoesGeraisServer::GravaContatoSMS(const TContatoSMS& c, TDBXCallback* cbPfMensagem)
{
  int iEmpresa = pPvAplicacao->Empresa();
  int iRevenda = pPvAplicacao->Revenda();
  // The dealership is not part of the record, so it is worked out again here, before the
  // department and the contact number, which both depend on it.
  if (c.iContatoOrigem > 0)
    EmpresaRevendaDoContato(c.iContatoOrigem, c.iCliente, iEmpresa, iRevenda);
  try {
    const int iUsuario = pPvAplicacao->Usuario();
    TResultadoConsulta d = pPvConexao->Consulta(
        u"select DEPARTAMENTO from FAT_VENDEDOR where EMPRESA = :E and REVENDA = :R and USUARIO = :U"_qs,
        {{u"E"_qs, iEmpresa}, {u"R"_qs, iRevenda}, {u"U"_qs, iUsuario}});
    // The department is that of the user's seller record; without one, that of the contact the
    // message comes from.
    if (d.Vazio() && c.iContatoOrigem != 0)
      d = pPvConexao->Consulta(
          u"select DEPARTAMENTO from CAC_CONTATO where EMPRESA = :E and REVENDA = :R and CONTATO = :C"_qs,
          {{u"E"_qs, iEmpresa}, {u"R"_qs, iRevenda}, {u"C"_qs, c.iContatoOrigem}});
    const int iDepartamento = d.Inteiro(0, u"DEPARTAMENTO"_qs);
    // The number is requested for the dealership found above, not for the application's current
    // one.
    const int iContato = pPvGeralServer->BuscaProximoNumeroTran(pPvConexao->SQLConnection(), iEmpresa, iRevenda,
                                                                u"CAC_CONTATO"_qs, u"CONTATO"_qs, 1);
    // This list makes both the column names and the placeholders of the insert, so each name in it
    // needs a value under the same key in the map below.
    QStringList lColunas{u"EMPRESA"_qs,
                         u"REVENDA"_qs,
                         u"CONTATO"_qs,
                         u"DTA_CONTATO"_qs,
                         u"SITUACAO"_qs,
                         u"DES_CONTATO"_qs,
                         u"ATIVO_PASSIVO"_qs,
                         u"DEPARTAMENTO"_qs,
                         u"NRO_OS"_qs,
                         u"TIPO_CONTATO"_qs,
                         u"SUB_TIPO_CONTATO"_qs,
                         u"USUARIO_ABRIU"_qs,
                         u"USUARIO_ENCAMINHADO_ORIGINAL"_qs,
                         u"USUARIO_ENCAMINHADO"_qs,
                         u"CLIENTE"_qs,
                         u"FORMA_CONTATO"_qs,
                         u"ORIGEM_TRAFEGO"_qs,
                         u"ORIGEM"_qs,
                         u"FORMA_CADASTRO"_qs,
                         u"PAIS_CELULAR_SMS"_qs,
                         u"DDD_CELULAR_SMS"_qs,
                         u"CELULAR_SMS"_qs,
                         u"TIPO_SMS"_qs};
    // ORIGEM 'A' is what the query of waiting messages and the check for a repeated conclusion
    // look for. An order number of 0 is stored as a null of integer type, so the contact does not
    // point to an order 0.
    QVariantMap v{{u"EMPRESA"_qs, iEmpresa},
                  {u"REVENDA"_qs, iRevenda},
                  {u"CONTATO"_qs, iContato},
                  {u"DTA_CONTATO"_qs, c.dtContato},
                  {u"SITUACAO"_qs, u"A"_qs},
                  {u"DES_CONTATO"_qs, c.sMensagem},
                  {u"ATIVO_PASSIVO"_qs, u"P"_qs},
                  {u"DEPARTAMENTO"_qs, iDepartamento},
                  {u"NRO_OS"_qs, c.iNroOS == 0 ? QVariant(QMetaType(QMetaType::Int)) : QVariant(c.iNroOS)},
                  {u"TIPO_CONTATO"_qs, c.iTipoContato},
                  {u"SUB_TIPO_CONTATO"_qs, c.iSubTipoContato},
                  {u"USUARIO_ABRIU"_qs, iUsuario},
                  {u"USUARIO_ENCAMINHADO_ORIGINAL"_qs, iUsuario},
                  {u"USUARIO_ENCAMINHADO"_qs, iUsuario},
                  {u"CLIENTE"_qs, c.iCliente},
                  {u"FORMA_CONTATO"_qs, c.iFormaContato},
                  {u"ORIGEM_TRAFEGO"_qs, c.iOrigemTrafego},
                  {u"ORIGEM"_qs, u"A"_qs},
                  {u"FORMA_CADASTRO"_qs, u"A"_qs},
                  {u"PAIS_CELULAR_SMS"_qs, c.iCodPais},
                  {u"DDD_CELULAR_SMS"_qs, c.iDDD},
                  {u"CELULAR_SMS"_qs, c.iCelular},
                  {u"TIPO_SMS"_qs, c.sTipo}};
    // Adds the column and its value in one step, which keeps the list and the map matched. A
    // column whose condition fails is left out of the insert altogether.
    const auto Opcional = [&](bool bTem, const QString& sColuna, const QVariant& vValor) {
      if (bTem) {
        lColunas << sColuna;
        v.insert(sColuna, vValor);
      }
    };
    Opcional(c.iTipoRevisao > 0, u"TIPO_REVISAO_SERVICO"_qs, c.iTipoRevisao);
    Opcional(!c.sChassi.isEmpty(), u"CHASSI"_qs, c.sChassi);
    Opcional(!c.sCampanhaRecall.isEmpty(), u"CAMPANHA_RECALL"_qs, c.sCampanhaRecall);
    Opcional(c.iContatoOrigem > 0, u"CONTATO_ORIGEM_SMS"_qs, c.iContatoOrigem);
    QString sComando;
    // The first colon is in the opening text and the others come from the join: (EMPRESA, REVENDA)
    // gives (:EMPRESA, :REVENDA). Only the fixed column names enter the statement.
    ExecutaComValores(u"insert into CAC_CONTATO ("_qs + lColunas.join(u", "_qs) + u") values (:"_qs +
                          lColunas.join(u", :"_qs) + u')',
                      v, sComando);
    return true;
  } catch (const std::exception& e) {
    // A failure is reported here and returned as false, so the caller can go on to the reminder
    // and still report the failed first contact.
    Envia(cbPfMensagem, "mtError",
          u"Erro ao gravar o contato de SMS\nErro ocorrido: \n"_qs + QString::fromUtf8(e.what()));
    return false;
  }
}

int TdmFuncoesGeraisServer::ProximaProvidencia(int iEmpresa, int iRevenda, int iContato)
{
  // The contact's row is locked first, so two follow-ups of one contact never take one number.
  QString sComando;
  // Setting the column to itself changes no data; it is there for the lock, which lasts until the
  // transaction ends. The method must therefore run inside a transaction that also covers the
  // insert, as GravaProvidencia arranges.
  ExecutaComValores(u"update CAC_CONTATO set CONTATO = CONTATO where EMPRESA = :E and REVENDA = :R"
                    " and CONTATO = :C"_qs,
                    {{u"E"_qs, iEmpresa}, {u"R"_qs, iRevenda}, {u"C"_qs, iContato}}, sComando);
  // The first follow-up of a contact gets 1, because coalesce turns the missing maximum into 0;
  // after number 4 comes 5.
  return pPvConexao
      ->Consulta(u"select coalesce(max(PROVIDENCIA), 0) + 1 as PROXIMA from CAC_PROVIDENCIA"
                 " where EMPRESA = :E and REVENDA = :R and CONTATO = :C"_qs,
                 {{u"E"_qs, iEmpresa}, {u"R"_qs, iRevenda}, {u"C"_qs, iContato}})
      .Inteiro(0, u"PROXIMA"_qs);
}

bool TdmFuncoesGeraisServer::GravaProvidencia(int iEmpresa, int iRevenda, int iContato, QVariantMap v, TDBXCallback* cb,
                                              const QString& sErro)
{
  // Inside a caller's transaction the insert joins it, and committing or rolling back stays with
  // the caller. Only a transaction opened here is ended here.
  const bool bPropria = !pPvConexao->EmTransacao();
  try {
    if (bPropria && !pPvConexao->IniciaTransacao())
      throw EDatabaseError(QStringLiteral("Não foi possível iniciar a transação."));
    // The map was passed by value, so adding the key columns does not change the caller's copy.
    v.insert(u"EMPRESA"_qs, iEmpresa);
    v.insert(u"REVENDA"_qs, iRevenda);
    v.insert(u"CONTATO"_qs, iContato);
    v.insert(u"PROVIDENCIA"_qs, ProximaProvidencia(iEmpresa, iRevenda, iContato));
    // The map returns its keys sorted. One list makes both the columns and the placeholders, so
    // the order has no effect on the result.
    const QStringList lColunas = v.keys();
    QString sComando;
    ExecutaComValores(u"insert into CAC_PROVIDENCIA ("_qs + lColunas.join(u", "_qs) + u") values (:"_qs +
                          lColunas.join(u", :"_qs) + u')',
                      v, sComando);
    // A failed commit is raised as an exception so that it takes the same way out as a failed
    // insert.
    if (bPropria && !pPvConexao->ComitaTransacao())
      throw EDatabaseError(QStringLiteral("Não foi possível confirmar a transação."));
    return true;
  } catch (const std::exception& e) {
    // The rollback comes before the message, so the lock on the contact is not held while the
    // callback runs. In a caller's transaction the failure is only reported.
    if (bPropria && pPvConexao->EmTransacao())
      pPvConexao->RollbackTransacao();
    Envia(cb, "mtError", sErro + u"\nErro ocorrido: \n"_qs + QString::fromUtf8(e.what()));
    return false;
  }
}

bool TdmFuncoesGeraisServer::GravaProvidenciaEmail(int iPfEmpresa, int iPfRevenda, int iPfContato, int /*iPfCliente*/,
                                                   int iPfUsuario, int iPfFormaContato,
                                                   const QString& tPfDtaProvidencia, const QString& sPfTexto,
                                                   TDBXCallback* cbPfMensagem)
{
  // A user given by the caller is both the author and the one the follow-up is assigned to;
  // otherwise the current user is both.
  const int iUsuario = iPfUsuario > 0 ? iPfUsuario : pPvAplicacao->Usuario();
  QDateTime dt;
  try {
    // The text is read before GravaProvidencia is called, so a bad date is reported without a
    // transaction being opened or a number taken.
    dt = TextoParaDataHora(tPfDtaProvidencia);
  } catch (const EDatabaseError& e) {
    Envia(cbPfMensagem, "mtError", u"Erro ao gravar a providência de E-mail\nErro ocorrido: \n"_qs + e.Mensagem());
    return false;
  }
  return GravaProvidencia(iPfEmpresa, iPfRevenda, iPfContato,
                          {{u"USUARIO"_qs, iUsuario},
                           {u"FORMA_CONTATO"_qs, iPfFormaContato},
                           {u"TIPO_PROVIDENCIA"_qs, u"C"_qs},
                           {u"SUB_TIPO_PROVIDENCIA"_qs, u"N"_qs},
                           {u"DTA_PROVIDENCIA"_qs, dt},
                           {u"DES_PROVIDENCIA"_qs, sPfTexto},
                           {u"ATIVO_PASSIVO"_qs, u"A"_qs},
                           {u"USUARIO_ENCAMINHADO"_qs, iUsuario},
                           {u"POSSIBILIDADE_FECHAR"_qs, 0},
                           {u"AGENDA_TIPO_PROV"_qs, u"M"_qs}},
                          cbPfMensagem, u"Erro ao gravar a providência de E-mail"_qs);
}

bool TdmFuncoesGeraisServer::GravaProvidenciaSMS(int iPfEmpresa, int iPfRevenda, int iPfContato, int /*iPfCliente*/,
                                                 int iPfCodPais, int iPfDDD, int iPfCelular, int iPfFormaContato,
                                                 const QString& tPfDtaProvidencia, const QString& sPfTexto,
                                                 const QString& sPfTipoSMS, TDBXCallback* cbPfMensagem)
{
  QDateTime dt;
  try {
    // As in the e-mail version, a bad date ends here, before anything touches the database.
    dt = TextoParaDataHora(tPfDtaProvidencia);
  } catch (const EDatabaseError& e) {
    Envia(cbPfMensagem, "mtError", u"Erro ao gravar o providência de SMS\nErro ocorrido: \n"_qs + e.Mensagem());
    return false;
  }
  const int iUsuario = pPvAplicacao->Usuario();
  // The phone columns make this follow-up a message: with all three above zero and no status set,
  // the second half of the query in SetSQLsdsEnviaSMS picks it up. The author is the current user,
  // as this method takes no user argument.
  return GravaProvidencia(iPfEmpresa, iPfRevenda, iPfContato,
                          {{u"USUARIO"_qs, iUsuario},
                           {u"FORMA_CONTATO"_qs, iPfFormaContato},
                           {u"TIPO_PROVIDENCIA"_qs, u"C"_qs},
                           {u"SUB_TIPO_PROVIDENCIA"_qs, u"N"_qs},
                           {u"DTA_PROVIDENCIA"_qs, dt},
                           {u"DES_PROVIDENCIA"_qs, sPfTexto},
                           {u"ATIVO_PASSIVO"_qs, u"P"_qs},
                           {u"USUARIO_ENCAMINHADO"_qs, iUsuario},
                           {u"PAIS_CELULAR_SMS"_qs, iPfCodPais},
                           {u"DDD_CELULAR_SMS"_qs, iPfDDD},
                           {u"CELULAR_SMS"_qs, iPfCelular},
                           {u"TIPO_SMS"_qs, sPfTipoSMS}},
                          cbPfMensagem, u"Erro ao gravar o providência de SMS"_qs);
}

void TdmFuncoesGeraisServer::EntregaGatewaySms()
{
  // The settings are read from the configuration at this moment; a later change to them takes
  // effect when this method runs again.
  pPvAjustesGatewaySms =
      std::make_shared<Human_Sms::TAjustesGatewaySms>(Human_Sms::TAjustesGatewaySms::DaConfiguracao());
  // insert_or_assign replaces an earlier entry, so a repeated call brings in the new settings
  // instead of keeping the old ones. The function holds its own shared pointer, so its settings
  // live as long as it does, even after the member points to others.
  pPvBiblioteca->ProvedoresSMS.insert_or_assign(
      QString::fromLatin1(Human_Sms::ProvedorGatewaySms),
      [pAjustes = pPvAjustesGatewaySms](const TFuncoesGerais01::TMensagemSMS& m) {
        return Human_Sms::EnviaSmsGateway(*pAjustes, m.sId, m.sDestino, m.sTexto);
      });
}

TCallbackGeral01 TdmFuncoesGeraisServer::CallbackBiblioteca(TDBXCallback* cb)
{
  // The pointer is captured as it is, so the callback has to outlive the returned function. With a
  // null pointer, the library gets a null JSON value as its answer.
  return [cb](const QJsonValue& v) { return cb ? cb->Execute(v) : QJsonValue(); };
}

QString TdmFuncoesGeraisServer::EnviaSMS(int iPfEmpresa, int iPfRevenda, int iPfContato, const QString& sPfProvedor,
                                         TDBXCallback* cbPfMensagem)
{
  // The SMS marks are written apart from the caller's transaction.
  TConexaoGeral01Adaptador conexao(*pPvConexao->SQLConnection(), &TDialetoBanco::DoTipo(pPvAplicacao->BancoDados()));
  // The library must be given the application data and this connection before the send. The
  // adapter is local and ends with the method, so each entry below hands over a new one before its
  // own call.
  pPvBiblioteca->DLL_AtualizaTAplicacaoFuncoesGerais01(aplBibliotecaPv, conexao, iPvIDSessao);
  QString sRetorno;
  pPvBiblioteca->DLL_EnviaSMS(sRetorno, iPfEmpresa, iPfRevenda, iPfContato, sPfProvedor,
                              CallbackBiblioteca(cbPfMensagem), iPvIDSessao);
  return sRetorno;
}

QString TdmFuncoesGeraisServer::EnviaSMSProvidencia(int iPfEmpresa, int iPfRevenda, int iPfContato, int iPfProvidencia,
                                                    const QString& sPfProvedor, TDBXCallback* cbPfMensagem)
{
  TConexaoGeral01Adaptador conexao(*pPvConexao->SQLConnection(), &TDialetoBanco::DoTipo(pPvAplicacao->BancoDados()));
  pPvBiblioteca->DLL_AtualizaTAplicacaoFuncoesGerais01(aplBibliotecaPv, conexao, iPvIDSessao);
  QString sRetorno;
  // Works like EnviaSMS, with the follow-up number added to pick one follow-up of the contact.
  pPvBiblioteca->DLL_EnviaSMSProvidencia(sRetorno, iPfEmpresa, iPfRevenda, iPfContato, iPfProvidencia, sPfProvedor,
                                         CallbackBiblioteca(cbPfMensagem), iPvIDSessao);
  return sRetorno;
}

int TdmFuncoesGeraisServer::ConfereSMSNaoConfirmados(int iPfEmpresa, int iPfRevenda, TDBXCallback* cbPfMensagem)
{
  TConexaoGeral01Adaptador conexao(*pPvConexao->SQLConnection(), &TDialetoBanco::DoTipo(pPvAplicacao->BancoDados()));
  pPvBiblioteca->DLL_AtualizaTAplicacaoFuncoesGerais01(aplBibliotecaPv, conexao, iPvIDSessao);
  // The list holds one entry for each unconfirmed message, and both the warning and the result are
  // taken from it.
  const QStringList lMensagens = pPvBiblioteca->DLL_ConfereSMSNaoConfirmados(iPfEmpresa, iPfRevenda, iPvIDSessao);
  // The endings follow the count: 1 gives "mensagem" and "tê-la", 3 gives "mensagens" and
  // "tê-las". The three texts are filled in by one arg call, so a percent sign inside an entry is
  // not mistaken for a placeholder.
  if (!lMensagens.isEmpty())
    Envia(cbPfMensagem, "mtWarning",
          QStringLiteral("%1 mensage%2 SMS com envio não confirmado (%3): o provedor pode tê-la%4 recebido. Confira no "
                         "provedor antes de enviar de novo.")
              .arg(lMensagens.size())
              .arg(lMensagens.size() == 1 ? u"m"_qs : u"ns"_qs, lMensagens.join(u", "_qs),
                   lMensagens.size() == 1 ? QString() : u"s"_qs));
  // The count is returned whether or not a callback was there to show the warning.
  return int(lMensagens.size());
}

int TdmFuncoesGeraisServer::BuscaFrequenciaSMS(int iPfEmpresa, int iPfRevenda)
{
  TConexaoGeral01Adaptador conexao(*pPvConexao->SQLConnection());
  // Reading the frequency needs the same preparation as sending: the library gets the application
  // data and the connection first.
  pPvBiblioteca->DLL_AtualizaTAplicacaoFuncoesGerais01(aplBibliotecaPv, conexao, iPvIDSessao);
  return pPvBiblioteca->DLL_BuscaFrequenciaSMS(iPfEmpresa, iPfRevenda, iPvIDSessao);
}
