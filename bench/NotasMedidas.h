#pragma once
// The invoices the update benchmarks measure and the databases they start from.
//
// Measured invoices: 8 parts items each, from a published NF-e 4.00 sample cut to its first 8
// products, its access key made unique. Items 1 to 5 are parts every invoice shares; items 6 to 8
// carry codes of their own invoice (parts entered with it), so 3 of 8 stock lookups are new codes
// that no memo holds. Every column the update writes is checked against the sample read with
// pugixml (Conferencia).
//
// A benchmark's database file is made once and kept in the build folder (bench/dados), named by a
// digest of the schema and of what fills it (DigestoBase).

#include "app/DialetoBanco.h"
#include "db/CriaBanco.h"
#include "db/ObjetosPrograma.h"

#include "tests/support/BancoTeste.h"
#include "tests/support/CompraDePecas.h"

#include <pugixml.hpp>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QUuid>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

inline const QString sArquivoDocumento =
    QStringLiteral("samples/nfe-4.00/35180834128745000152550010000476491552806942-nfe.xml");
inline const QString sChaveDocumento = QStringLiteral("35180834128745000152550010000476491552806942");
constexpr int iItens = 8;
constexpr int iPrimeiroProprio = 5;      // items 6 to 8 carry codes of their own invoice
constexpr int iPrimeiraMedida = 2000001; // numbers of the measured invoices

// ---------------------------------------------------------------- the document

// What a product of the document writes into its invoice row.
struct TItemAmostra
{
  std::string sCodigo;
  double dQuantidade = 0;
  double vBCST = 0, vICMSST = 0;        // of the ICMS group
  double vBC = 0, vICMS = 0, pICMS = 0; // the entry's ICMS: CST 10 only
  int iCFOP = 0, iOrigem = 0, iCST = 0;
};

struct TAmostra
{
  QString sTexto; // the sample cut to its first 8 products
  std::array<TItemAmostra, iItens> aProdutos;
  double vBCST = 0, vST = 0, vBC = 0, vICMS = 0; // totals
};

inline double Numero(pugi::xml_node No, const char* sNome) { return std::strtod(No.child_value(sNome), nullptr); }

// The sample read with pugixml, apart from the update's own reader.
inline TAmostra LeDocumento()
{
  TAmostra doc;
  QFile arq(ArquivoFixture(sArquivoDocumento));
  if (!arq.open(QIODevice::ReadOnly))
    return doc;
  const QByteArray baTexto = arq.readAll();
  pugi::xml_document xml;
  if (!xml.load_buffer(baTexto.constData(), size_t(baTexto.size())))
    return doc;
  const pugi::xml_node inf = xml.child("nfeProc").child("NFe").child("infNFe");
  int i = 0;
  for (pugi::xml_node det = inf.child("det"); det && i < iItens; det = det.next_sibling("det"), ++i) {
    TItemAmostra& p = doc.aProdutos[size_t(i)];
    const pugi::xml_node prod = det.child("prod");
    p.sCodigo = prod.child_value("cProd");
    p.dQuantidade = Numero(prod, "qCom");
    p.iCFOP = std::atoi(prod.child_value("CFOP"));
    const pugi::xml_node icms = det.child("imposto").child("ICMS").first_child();
    p.iOrigem = std::atoi(icms.child_value("orig"));
    p.iCST = std::atoi(icms.child_value("CST"));
    p.vBCST = Numero(icms, "vBCST");
    p.vICMSST = Numero(icms, "vICMSST");
    if (std::strcmp(icms.child_value("CST"), "10") == 0) {
      p.vBC = Numero(icms, "vBC");
      p.vICMS = Numero(icms, "vICMS");
      p.pICMS = Numero(icms, "pICMS");
    }
  }
  const pugi::xml_node tot = inf.child("total").child("ICMSTot");
  doc.vBCST = Numero(tot, "vBCST");
  doc.vST = Numero(tot, "vST");
  doc.vBC = Numero(tot, "vBC");
  doc.vICMS = Numero(tot, "vICMS");

  QString s = QString::fromUtf8(baTexto);
  const qsizetype iInicio = s.indexOf(QStringLiteral("<det nItem=\"9\">"));
  const qsizetype iFim = s.indexOf(QStringLiteral("<total>"));
  if (i < iItens || iInicio < 0 || iFim < iInicio)
    return TAmostra();
  s.remove(iInicio, iFim - iInicio);
  doc.sTexto = s;
  return doc;
}

inline const TAmostra& Documento()
{
  static const TAmostra doc = LeDocumento();
  return doc;
}

// The access key of invoice n: the sample's key with its number part replaced.
inline QString Chave(int n)
{
  return sChaveDocumento.left(25) + QStringLiteral("%1").arg(n, 9, 10, QChar(u'0')) + sChaveDocumento.mid(34);
}

// The public code of product i (from 0) in invoice n: the sample's, or one of the invoice's own.
inline std::string Codigo(int n, int i)
{
  if (i < iPrimeiroProprio)
    return Documento().aProdutos[size_t(i)].sCodigo;
  return "X" + std::to_string(n) + "K" + std::to_string(i);
}

// The document of invoice n.
inline QString TextoNota(int n)
{
  const TAmostra& doc = Documento();
  QString s = doc.sTexto;
  s.replace(sChaveDocumento, Chave(n));
  for (int i = iPrimeiroProprio; i < iItens; ++i)
    s.replace(QStringLiteral("<cProd>%1</cProd>").arg(QString::fromStdString(doc.aProdutos[size_t(i)].sCodigo)),
              QStringLiteral("<cProd>%1</cProd>").arg(QString::fromStdString(Codigo(n, i))));
  return s;
}

inline QString Decimal(double d) { return QString::number(d, 'f', 4); }

// ---------------------------------------------------------------- the databases

// The purchase of parts (CompraDePecas), the 500 shared parts 1000 to 1499 (their codes are their
// numbers) and 50,000 catalogue parts.
inline QStringList Referencia()
{
  return CompraDePecas() +
         QStringList{
             QStringLiteral("execute block as declare n integer = 1000; begin while (n <= 1499) do begin"
                            " insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB, POSICAO_FISCAL,"
                            " ITEM_DE_FABRICA) values (1, :n, :n, '87089990', 'S'); n = n + 1; end end"),
             QStringLiteral("execute block as declare n integer = 100000; begin while (n <= 149999) do begin"
                            " insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB, POSICAO_FISCAL,"
                            " ITEM_DE_FABRICA) values (1, :n, 'P' || :n, '87089990', 'S'); n = n + 1; end end"),
         };
}

inline QString SQLChave()
{
  return QStringLiteral("'%1' || lpad(:n, 9, '0') || '%2'").arg(sChaveDocumento.left(25), sChaveDocumento.mid(34));
}

// Invoices iPrimeira to iPrimeira + iNotas - 1 as the measurements find them entered: the header,
// the rows of the shared parts and, for items 6 to 8, parts of their own and their rows.
inline QStringList NotasMedidas(int iPrimeira, int iNotas)
{
  const TAmostra& doc = Documento();
  QString sCorpo;
  for (int i = 0; i < iItens; ++i) {
    const TItemAmostra& p = doc.aProdutos[size_t(i)];
    QString sItem = QString::fromStdString(p.sCodigo);
    if (i >= iPrimeiroProprio) {
      sItem = QStringLiteral("(100000000 + :n * 8 + %1)").arg(i);
      sCorpo += QStringLiteral(" insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB,"
                               " POSICAO_FISCAL, ITEM_DE_FABRICA) values (1, %1, 'X' || :n || 'K%2', '87089990',"
                               " 'S');")
                    .arg(sItem)
                    .arg(i);
    }
    sCorpo += QStringLiteral(" insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL,"
                             " SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE)"
                             " values (1, 1, :n, '1', 'E01', 1, %1, %2, %3);")
                  .arg(i + 1)
                  .arg(sItem, Decimal(p.dQuantidade));
  }
  return {QStringLiteral("execute block as declare n integer = %1; begin while (n <= %2) do begin"
                         " insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
                         " TIPO_TRANSACAO, CONTADOR, CLIENTE, STATUS, UF_CLIENTE, NFE_CHAVE_ACESSO) values (1, 1,"
                         " :n, '1', 'E01', 1, 10, 'F', 'SP', %3); %4 n = n + 1; end end")
              .arg(iPrimeira)
              .arg(iPrimeira + iNotas - 1)
              .arg(SQLChave(), sCorpo)};
}

// Every column the update writes, for invoices iPrimeira to iPrimeira + iNotas - 1: empty when
// all hold the document's values.
inline QString Conferencia(TBancoTeste& banco, int iPrimeira, int iNotas)
{
  const TAmostra& doc = Documento();
  // Through the primary keys: company, dealership, then the number.
  const QString sNotas = QStringLiteral(" EMPRESA = 1 and REVENDA = 1 and NUMERO_NOTA_FISCAL between %1 and %2")
                             .arg(iPrimeira)
                             .arg(iPrimeira + iNotas - 1);
  QStringList lContagens{QStringLiteral("(select count(*) from FAT_MOVIMENTO_CAPA where%1 and VAL_BASE_ICM_RETIDO = %2"
                                        " and VAL_ICMS_RETIDO = %3 and BASE_ICMS_AUX_OUTROS = %4"
                                        " and VALOR_ICMS_AUX_OUTROS = %5)")
                             .arg(sNotas, Decimal(doc.vBCST), Decimal(doc.vST), Decimal(doc.vBC), Decimal(doc.vICMS))};
  for (int i = 0; i < iItens; ++i) {
    const TItemAmostra& p = doc.aProdutos[size_t(i)];
    lContagens << QStringLiteral("(select count(*) from FAT_MOVIMENTO_ITEM where%1 and ORDEM = %2"
                                 " and VAL_BASE_ICM_RETIDO = %3 and VAL_ICMS_RETIDO = %4 and BASE_ICMS_AUX_OUTROS = %5"
                                 " and VALOR_ICMS_AUX_OUTROS = %6 and ALIQ_ICMS_AUX_OUTROS = %7"
                                 " and PCT_MARGEM_LUCRO_ITEM = 40 and N_ITEM_NF_ENTRADA = %2 and CFOP_NF_ENTRADA = %8"
                                 " and ORIGEM_CST_NF_ENTRADA = %9 and CST_NF_ENTRADA = %10)")
                      .arg(sNotas)
                      .arg(i + 1)
                      .arg(Decimal(p.vBCST), Decimal(p.vICMSST), Decimal(p.vBC), Decimal(p.vICMS), Decimal(p.pICMS))
                      .arg(p.iCFOP)
                      .arg(p.iOrigem)
                      .arg(p.iCST);
  }
  QSqlDatabase db = banco.Conexao();
  QSqlQuery q(db);
  if (!q.exec(QStringLiteral("select ") + lContagens.join(u", ") + QStringLiteral(" from RDB$DATABASE")) || !q.next())
    return QStringLiteral("conferência sem resposta");
  QStringList lFaltas;
  for (int i = 0; i <= iItens; ++i)
    if (q.value(i).toInt() != iNotas)
      lFaltas << (i == 0 ? QStringLiteral("cabeçalho") : QStringLiteral("item %1").arg(i)) +
                     QStringLiteral(": %1 de %2").arg(q.value(i).toInt()).arg(iNotas);
  q.finish();
  db.commit();
  return lFaltas.isEmpty() ? QString() : QStringLiteral("gravados com os valores do documento: ") + lFaltas.join(u", ");
}

// The folder that keeps the benchmarks' database files.
inline QDir PastaDados()
{
  QDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/dados"));
  dir.mkpath(QStringLiteral("."));
  return dir;
}

// 12 hexadecimal digits of the schema (its scripts and the objects the program adds to them) and
// of the statements that fill a database.
inline QString DigestoBase(std::initializer_list<QStringList> lPreenchimento)
{
  QCryptographicHash hash(QCryptographicHash::Sha1);
  QStringList lObjetos;
  for (const TObjetoPrograma& o : ObjetosPrograma())
    lObjetos << ComandoDoObjeto(o, TDialetoBanco::DoTipo(QStringLiteral("INTERBASE")));
  hash.addData(ScriptsDoSchema().join(u'\n').toUtf8());
  hash.addData(lObjetos.join(u'\n').toUtf8());
  for (const QStringList& l : lPreenchimento)
    hash.addData(l.join(u'\n').toUtf8());
  return QString::fromLatin1(hash.result().toHex().left(12));
}

// Keeps the database as sDestino, read-only (the measurements copy it): copied under a name of
// its own first, so that a run stopped midway leaves no file that looks whole, and a run beside
// that keeps the same database at the same time replaces it whole.
inline void GuardaBase(TBancoTeste& banco, const QString& sDestino)
{
  banco.Fecha();
  const QString sParcial = sDestino + QStringLiteral(".parcial.") + QUuid::createUuid().toString(QUuid::Id128);
  if (!QFile::copy(banco.Arquivo(), sParcial) ||
      !QFile::setPermissions(sParcial, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther) ||
      std::rename(QFile::encodeName(sParcial).constData(), QFile::encodeName(sDestino).constData()) != 0) {
    QFile::remove(sParcial);
    qFatal("não foi possível guardar %s", qPrintable(sDestino));
  }
}
