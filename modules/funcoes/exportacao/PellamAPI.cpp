/*
 * Exports payroll movements as a ready-made text layout or as JSON requests that import or delete
 * a batch. An import builds one item per row from field values or registered defaults, adds the
 * CPF, sends all items in one request and turns the reply into error lines. Defaults must
 * therefore be registered before it. Both operations clear lstErros first and succeed only if it
 * is still empty at the end; standard exceptions become lines in it too. dicCpChave, filled while
 * the items are built, lets TrataRetornoPellam name the CPF behind an indexed error.
 */
#include "modules/funcoes/exportacao/PellamAPI.h"

#include "app/Aplicacao.h"
#include "app/JsonOrdenado.h"
#include "app/RequisicaoREST.h"
#include "db/ClientDataSet.h"
#include "db/Conexao.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <cmath>

// The order of the calls is the order in the file. No column is given a default, so a padded one
// without a usable number is pure padding: EMPRESA becomes "000" and TP_PESSOA "MM". For unpadded
// columns the width is only an upper limit, since short values are not filled with blanks when
// there is a separator.
ILayoutTXTPtr CriaLayoutTXTPellam()
{
  auto pLayout = std::make_shared<TLayoutTxt>(QStringLiteral(";"));
  pLayout->AddColuna(QStringLiteral("Número de Matrícula"), QStringLiteral("USUARIO"), 10, QStringLiteral("0"))
      .AddColuna(QStringLiteral("Código da Empresa"), QStringLiteral("EMPRESA"), 3, QStringLiteral("0"))
      .AddColuna(QStringLiteral("Número da Filial"), QStringLiteral("REVENDA"), 4, QStringLiteral("0"))
      .AddColuna(QStringLiteral("Tipo de Pessoa"), QStringLiteral("TP_PESSOA"), 2, QStringLiteral("M"))
      .AddColuna(QStringLiteral("Código da Folha de Pagto."), QStringLiteral("COD_PGTO"), 4, QStringLiteral("0"))
      .AddColuna(QStringLiteral("Competência"), QStringLiteral("COMPETENCIA"), 6, QStringLiteral("0"))
      .AddColuna(QStringLiteral("Código da Rubrica"), QStringLiteral("VERBA"), 4, QStringLiteral("0"))
      .AddColuna(QStringLiteral("Data do Lançamento"), QStringLiteral("DT_LANCAMENTO"), 10, QString())
      .AddColuna(QStringLiteral("Código da Lotação"), QStringLiteral("COD_LOTACAO"), 17, QStringLiteral("X"))
      .AddColuna(QStringLiteral("Código do Centro de Custo"), QStringLiteral("COD_CENTRO_CUSTO"), 17, QString())
      .AddColuna(QStringLiteral("Campo de Referência"), QStringLiteral("CP_REFERENCIA"), 18, QString())
      .AddColuna(QStringLiteral("Campo de Valor"), QStringLiteral("VALOR_COMISSAO"), 18, QString());
  return pLayout;
}

namespace {

bool EhNumerico(TFieldType e)
{
  switch (e) {
  case ftSmallint:
  case ftInteger:
  case ftWord:
  case ftFloat:
  case ftCurrency:
  case ftBCD:
  case ftAutoInc:
  case ftLargeint:
  case ftFMTBcd: return true;
  default: return false;
  }
}

// A JSON text parsed whatever its top-level value (a string or a number too).
bool LeJson(const QString& sTexto, QJsonValue& v)
{
  QJsonParseError erro;
  // A QJsonDocument holds only an array or an object, so the text is wrapped in brackets and its
  // single element taken out. The size test refuses an empty text or 1,2, which do parse once
  // wrapped. v changes only on success.
  const QJsonDocument doc = QJsonDocument::fromJson('[' + sTexto.toUtf8() + ']', &erro);
  if (erro.error != QJsonParseError::NoError || doc.array().size() != 1)
    return false;
  v = doc.array().at(0);
  return true;
}

// A value's own text: a string without its quotes, anything else as JSON.
QString TextoDoValor(const QJsonValue& v) { return v.isString() ? v.toString() : TextoValorJson(v); }

} // namespace

IPellamAPI& TPellamAPI::AddValorDefault(const QString& nome, const QVariant& valor)
{
  // A name given twice keeps the last value, and a date-time loses its time.
  switch (valor.typeId()) {
  case QMetaType::QDate: jsValorDefault.insert(nome, valor.toDate().toString(QStringLiteral("dd/MM/yyyy"))); break;
  case QMetaType::QDateTime:
    jsValorDefault.insert(nome, valor.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy")));
    break;
  case QMetaType::Int:
  case QMetaType::UInt:
  case QMetaType::LongLong:
  case QMetaType::ULongLong: jsValorDefault.insert(nome, valor.toLongLong()); break;
  case QMetaType::Double:
  // 1.23456 becomes 12345.6, then 12346, then 1.2346.
  case QMetaType::Float: jsValorDefault.insert(nome, std::round(valor.toDouble() * 10000.0) / 10000.0); break;
  default: jsValorDefault.insert(nome, ValorComoTexto(valor));
  }
  return *this;
}

QString TPellamAPI::AdicionaCampoJSON(TClientDataSet* registroMov, const QString& sCampo) const
{
  const TField* f = registroMov->FindField(sCampo);
  // The default replaces only a missing or null field; an empty text is sent as it is. Without a
  // default the value is a JSON null.
  if (!f || f->IsNull())
    return TextoValorJson(jsValorDefault.contains(sCampo) ? jsValorDefault.value(sCampo) : QJsonValue());
  switch (f->DataType()) {
  case ftDate:
  case ftDateTime:
  case ftTimeStamp: return TextoValorJson(f->AsString()); // date, and the time unless midnight
  default: break;
  }
  if (EhNumerico(f->DataType()))
    return TextoValorJson(f->DataType() == ftFloat || f->DataType() == ftCurrency || f->DataType() == ftBCD ||
                                  f->DataType() == ftFMTBcd
                              ? QJsonValue(f->AsFloat())
                              : QJsonValue(f->AsLargeInt()));
  return TextoValorJson(f->AsString());
}

QString TPellamAPI::BuscaCPFMovimento(TClientDataSet* registroMov) const
{
  // Asks for one character that is neither zero nor space, so "00000000000" counts as no CPF and
  // the tables are searched.
  static const QRegularExpression reCPF(QStringLiteral("[^0 ]+"));
  if (const TField* f = registroMov->FindField(QStringLiteral("CPF")); f && reCPF.match(f->AsString()).hasMatch())
    return f->AsString();
  const TField* fUsuario = registroMov->FindField(QStringLiteral("USUARIO"));
  if (!fUsuario || fUsuario->AsString().trimmed().isEmpty())
    return QString();
  const QVariantMap lParametros = {{QStringLiteral("USUARIO"), fUsuario->AsString().trimmed()}};
  QString sCPF =
      pPvConexao
          ->ConsultaTolerante(QStringLiteral("select CPF from FAT_VENDEDOR where USUARIO = :USUARIO"), lParametros)
          .Texto(0, QStringLiteral("CPF"));
  // Asked only when FAT_VENDEDOR gave nothing, so a row without CPF can cost two queries. A null
  // CPF in GER_USUARIO comes back as 0, not as an empty text.
  if (sCPF.trimmed().isEmpty())
    sCPF =
        pPvConexao
            ->ConsultaTolerante(
                QStringLiteral("select COALESCE(CPF, 0) as CPF from GER_USUARIO where USUARIO = :USUARIO"), lParametros)
            .Texto(0, QStringLiteral("CPF"));
  return sCPF;
}

QString TPellamAPI::EnviaRequisicaoPellam(const QString& sRota, const QByteArray& sMetodo, const QString& sCorpo)
{
  TAplicacao& apl = *pPvAplicacao;
  QString sBase = apl.APITrovDMS();
  // Trailing slashes go because sRota starts with its own. Company 1 and dealership 2 end the
  // address with /Pellam/ImportarMovimento/1/2.
  while (sBase.endsWith(u'/'))
    sBase.chop(1);
  const QString sEndereco =
      sBase + sRota + u'/' + QString::number(apl.Empresa()) + u'/' + QString::number(apl.Revenda());
  const QString sToken = ObtemTokenAutenticacao(sBase, apl.LoginUsuario(), apl.sPbSenhaUsuario());
  TCustomIdHTTP http;
  const TRespostaHTTP Resposta = http.Executa(sMetodo, QUrl(sEndereco),
                                              {{"Accept", "application/json"},
                                               {"Content-Type", "application/json"},
                                               {"Authorization", sToken.toUtf8()},
                                               {"CodUser", QByteArray::number(apl.Usuario())}},
                                              sCorpo.toUtf8());
  const QString sResposta = Resposta.Texto();
  static const QRegularExpression reSucesso(QStringLiteral("^2\\d\\d$"));
  if (reSucesso.match(QString::number(Resposta.iStatus)).hasMatch())
    return sResposta;
  // The reply of a refused request does not pass through TrataRetornoPellam; the caller's catch
  // makes it an error line as it is.
  throw EErroREST(sResposta.trimmed().isEmpty() ? QStringLiteral("Erro %1").arg(Resposta.iStatus) : sResposta);
}

bool TPellamAPI::ImportarMovimento(const QString& identificacaoProcesso, TClientDataSet* registroMov)
{
  nmArq = identificacaoProcesso + QStringLiteral(".txt");
  lstErros.clear();
  // Item numbers restart at 0 in each import, so keys left from the previous one would name the
  // wrong CPF.
  dicCpChave.clear();
  try {
    if (!registroMov) {
      lstErros << QStringLiteral("Registros não informados.");
      return false;
    }
    // No rows answers false without any error line, unlike a null dataset.
    if (registroMov->IsEmpty())
      return false;
    static const std::pair<const char*, const char*> Chaves[] = {
        {"codigoFolha", "COD_PGTO"},         {"competencia", "COMPETENCIA"}, {"rubrica", "VERBA"},
        {"dataLancamento", "DT_LANCAMENTO"}, {"lotacao", "COD_LOTACAO"},     {"centroCusto", "COD_CENTRO_CUSTO"},
        {"referencia", "CP_REFERENCIA"},     {"valor", "VALOR_COMISSAO"}};
    QStringList lItens;
    for (registroMov->First(); !registroMov->Eof(); registroMov->Next()) {
      TJsonOrdenado item;
      for (const auto& [sChave, sCampo] : Chaves)
        item.MembroJson(QString::fromLatin1(sChave), AdicionaCampoJSON(registroMov, QString::fromLatin1(sCampo)));
      const QString sCPF = BuscaCPFMovimento(registroMov);
      item.Membro(QStringLiteral("cpf"), sCPF);
      // Must run before the item is appended: the size of lItens is then the item's index in the
      // array sent, so the first row is stored as itensMovimento[0].
      dicCpChave.insert(QStringLiteral("itensMovimento[%1]").arg(lItens.size()), QStringLiteral("CPF: ") + sCPF);
      lItens << item.Texto();
    }
    const QString sCorpo = TJsonOrdenado()
                               .Membro(QStringLiteral("identificacaoProcesso"), identificacaoProcesso)
                               .MembroJson(QStringLiteral("itensMovimento"), TextoArrayJson(lItens))
                               .Membro(QStringLiteral("continuaProcesso"), true)
                               .Texto();
    TrataRetornoPellam(EnviaRequisicaoPellam(QStringLiteral("/Pellam/ImportarMovimento"), "POST", sCorpo));
    // A 2xx status is not enough: the reply may list rows not imported or have an unknown form,
    // and both leave lines.
    return lstErros.isEmpty();
  } catch (const EErroREST& e) {
    lstErros << e.Mensagem;
  } catch (const std::exception& e) {
    lstErros << QString::fromUtf8(e.what());
  }
  return false;
}

bool TPellamAPI::ExcluirMovimento(const QString& identificacaoProcesso)
{
  lstErros.clear();
  try {
    const QString sCorpo =
        TJsonOrdenado().Membro(QStringLiteral("identificacaoProcesso"), identificacaoProcesso).Texto();
    TrataRetornoPellam(EnviaRequisicaoPellam(QStringLiteral("/Pellam/ExcluirMovimento"), "DELETE", sCorpo));
  } catch (const EErroREST& e) {
    lstErros << e.Mensagem;
  } catch (const std::exception& e) {
    lstErros << QString::fromUtf8(e.what());
  }
  if (lstErros.isEmpty())
    return true;
  // After a failure the first entry of Erros() is this heading, not an error.
  lstErros.prepend(QStringLiteral("Ocorreram erros na execução:\r"));
  return false;
}

void TPellamAPI::TrataRetornoPellam(const QString& sResposta)
{
  if (sResposta.trimmed().isEmpty())
    return;
  bool bConsumida = false;
  QJsonValue v;
  if (!LeJson(sResposta, v)) {
    lstErros << sResposta;
    return;
  }
  // Accepts JSON encoded twice: a string whose content is JSON is parsed again. If the content is
  // not JSON, the raw reply becomes the error line.
  if (v.isString() && !LeJson(v.toString(), v)) {
    lstErros << sResposta;
    return;
  }
  // A value that is not an object becomes an empty one, matches no branch and is reported by the
  // last check.
  const QJsonObject o = v.toObject();
  if (o.contains(QLatin1String("naoImportados"))) {
    // Marks the reply as understood, so an empty naoImportados list means success.
    bConsumida = true;
    const QJsonValue vLista = o.value(QLatin1String("naoImportados"));
    if (!vLista.isArray()) {
      lstErros << sResposta;
      return;
    }
    for (const QJsonValue& vItem : vLista.toArray()) {
      if (!vItem.isObject())
        continue;
      const QJsonObject oItem = vItem.toObject();
      // An item lacking a key ends the reading: lines of earlier items stay and the raw reply
      // follows them.
      if (!oItem.contains(QLatin1String("cpf")) || !oItem.contains(QLatin1String("menssagem"))) {
        lstErros << sResposta;
        return;
      }
      lstErros << QStringLiteral("CPF ") + TextoValorJson(oItem.value(QLatin1String("cpf"))) + QStringLiteral(": ") +
                      TextoDoValor(oItem.value(QLatin1String("menssagem")));
    }
  } else if (o.value(QLatin1String("errors")).isObject()) {
    // Cuts the key at its first dot: "itensMovimento[3].valor" gives "itensMovimento[3]", the form
    // stored in dicCpChave.
    static const QRegularExpression reItem(QStringLiteral("^[^\\.]+"));
    const QJsonObject oErros = o.value(QLatin1String("errors")).toObject();
    for (auto it = oErros.begin(); it != oErros.end(); ++it) {
      const QJsonValue vMensagem = it.value().isArray() ? it.value().toArray().last() : it.value();
      const QString sMensagem = TextoValorJson(vMensagem);
      const QString sItem = reItem.match(it.key()).captured(0);
      // A key that belongs to no item sent gives its message alone, without a CPF.
      if (!dicCpChave.contains(sItem)) {
        lstErros << sMensagem;
        continue;
      }
      const QString sChave = dicCpChave.value(sItem);
      bool bAchou = false;
      // Messages for the same CPF gather in one line, separated by commas, even when they come
      // from different items.
      for (QString& sLinha : lstErros)
        if (sLinha.contains(sChave)) {
          sLinha += QStringLiteral(", ") + sMensagem;
          bAchou = true;
        }
      if (!bAchou)
        lstErros << sChave + QStringLiteral(": ") + sMensagem;
    }
  } else if (o.contains(QLatin1String("error"))) {
    const QJsonValue vErro = o.value(QLatin1String("error"));
    const QString sTexto = vErro.isString() ? vErro.toString() : QString();
    if (!sTexto.trimmed().isEmpty())
      lstErros << sTexto;
    else if (!TextoValorJson(vErro).trimmed().isEmpty())
      lstErros << TextoValorJson(vErro);
  }
  // A reply such as {} gave no line and held no naoImportados, so it is kept whole as an error and
  // does not pass for success.
  if (lstErros.isEmpty() && !bConsumida)
    lstErros << sResposta;
}
