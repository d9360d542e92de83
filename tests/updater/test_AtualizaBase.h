#pragma once
// The invoice update on a fresh test database: the connection fixture, the general and
// general-functions module pairs, scripted dialogs and a run log; helpers that enter the
// invoices, stock parts and references the update meets.

#include "modules/funcoes/FuncoesGerais.h"
#include "modules/geral/Geral.h"
#include "updater/AtualizaNota.h"

#include "tests/support/CompraDePecas.h"
#include "tests/support/ConexaoTeste.h"
#include "tests/support/DialogoRoteirizado.h"
#include "tests/support/ImpressaoQt.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

// Fixture documents (public NF-e 4.00 samples):
// 16 parts, ICMS 00 and 10 with ST, totals vBC 830.33, vICMS 97.39, vBCST 467.99, vST 47.95.
inline const QString sDoc16 = QStringLiteral("samples/nfe-4.00/35180834128745000152550010000476491552806942-nfe.xml");
inline const QString sChave16 = QStringLiteral("35180834128745000152550010000476491552806942");
// 4 products 1095, 1096, 1097 (12 each) and 1123 (4), ICMS 70 with vICMS.
inline const QString sDoc4 = QStringLiteral("samples/nfe-4.00/35180834128745000152550010000476051695511860-nfe.xml");
inline const QString sChave4 = QStringLiteral("35180834128745000152550010000476051695511860");

// A column as the tests compare it: "" for null, numbers in their shortest decimal form.
inline QString TextoColuna(const QVariant& v)
{
  if (v.isNull())
    return QString();
  if (v.typeId() == QMetaType::Double)
    return QString::number(v.toDouble(), 'g', 12);
  return v.toString();
}

class AtualizaBase : public ::testing::Test
{
protected:
  AtualizaBase()
      : geral(con.Apl(), con.Conexao(), nullptr, {}, [] {}),
        funcoes(con.Apl(), con.Conexao(), geral, nullptr, std::make_shared<TFuncoesGerais01>(), [] {}),
        atualiza(con.Conexao(), geral, funcoes, log)
  {
    atualiza.AoErro = [this](const QString& s) { lErros.append(s); };
    // The purchase of parts (CompraDePecas) and a second transaction, E02.
    con.Banco().Executa(CompraDePecas() << QStringLiteral("insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, "
                                                          "DES_TIPO_TRANSACAO) values ('E02', 'Compra 2')"));
    TOpcoesAtualizacao opcoes;
    opcoes.Empresa = 1;
    opcoes.Revenda = 1;
    atualiza.DefineOpcoes(opcoes);
  }

  // The text of a fixture document, optionally with replacements (old, new) applied.
  static QString Documento(const QString& sFixture, const QList<std::pair<QString, QString>>& lTrocas = {})
  {
    QFile arq(ArquivoFixture(sFixture));
    EXPECT_TRUE(arq.open(QIODevice::ReadOnly)) << sFixture.toStdString();
    QString s = QString::fromUtf8(arq.readAll());
    for (const auto& [sAntigo, sNovo] : lTrocas) {
      EXPECT_TRUE(s.contains(sAntigo)) << sAntigo.toStdString();
      s.replace(sAntigo, sNovo);
    }
    return s;
  }

  void Executa(const QStringList& l) { con.Banco().Executa(l); }

  // An entered invoice (status F) of company 1, dealership 1, series 1, supplier 10 in SP.
  void Nota(int iNumero, const QString& sChave, const QString& sTransacao = QStringLiteral("E01"),
            const QString& sStatus = QStringLiteral("F"))
  {
    Executa({QStringLiteral("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
                            " TIPO_TRANSACAO, CONTADOR, CLIENTE, STATUS, UF_CLIENTE, NFE_CHAVE_ACESSO)"
                            " values (1, 1, %1, '1', '%2', 1, 10, '%3', 'SP', '%4')")
                 .arg(iNumero)
                 .arg(sTransacao, sStatus, sChave)});
  }
  // A stock part of company 1 with NCM 87089990.
  void Peca(int iItem, const QString& sPub, const QString& sNCM = QStringLiteral("87089990"))
  {
    Executa({QStringLiteral("insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB, POSICAO_FISCAL,"
                            " ITEM_DE_FABRICA) values (1, %1, '%2', '%3', 'S')")
                 .arg(iItem)
                 .arg(sPub, sNCM)});
  }
  // An item row of the invoice; a purchase unit makes sQtdEntrada the quantity in that unit.
  void Item(int iNumero, int iOrdem, int iItem, const QString& sQuantidade, const QString& sUnidade = QString(),
            const QString& sQtdEntrada = QStringLiteral("null"))
  {
    Executa(
        {QStringLiteral("insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
                        " TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE, UNIDADE_MEDIDA_ENTRADA,"
                        " QUAT_SEM_FATOR_CONV) values (1, 1, %1, '1', 'E01', 1, %2, %3, %4, %5, %6)")
             .arg(iNumero)
             .arg(iOrdem)
             .arg(iItem)
             .arg(sQuantidade, sUnidade.isEmpty() ? QStringLiteral("null") : u'\'' + sUnidade + u'\'', sQtdEntrada)});
  }
  // Both fixture documents entered (47649 and 47605), each with one part the update writes.
  void NotasDosDocumentos()
  {
    Nota(47649, sChave16);
    Peca(1094, QStringLiteral("1094"));
    Item(47649, 1, 1094, QStringLiteral("6"));
    Nota(47605, sChave4);
    Peca(1123, QStringLiteral("1123"));
    Item(47605, 1, 1123, QStringLiteral("4"));
  }
  void Substituto(const QString& sAnterior, const QString& sNovo, const QString& sData = QStringLiteral("2020-01-01"))
  {
    Executa({QStringLiteral("insert into PEC_ITEM_SUBSTITUIDO (EMPRESA, ITEM_ESTOQUE_ANT, DTA_ALTERACAO,"
                            " ITEM_ESTOQUE_PUB) values (1, '%1', '%2', '%3')")
                 .arg(sAnterior, sData, sNovo)});
  }

  // Columns of one row as texts ("" for null); numbers as the database gives them.
  QStringList Linha(const QString& sSql)
  {
    QSqlQuery q(con.Banco().Conexao());
    EXPECT_TRUE(q.exec(sSql)) << sSql.toStdString();
    QStringList l;
    if (q.next())
      for (int i = 0; i < q.record().count(); ++i)
        l.append(TextoColuna(q.value(i)));
    return l;
  }
  QStringList Capa(int iNumero)
  {
    return Linha(QStringLiteral("select VAL_BASE_ICM_RETIDO, VAL_ICMS_RETIDO, BASE_ICMS_AUX_OUTROS,"
                                " VALOR_ICMS_AUX_OUTROS from FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = %1")
                     .arg(iNumero));
  }
  // Tax columns of an item row, in the order the update writes them.
  QStringList ItemGravado(int iNumero, int iOrdem)
  {
    return Linha(QStringLiteral("select VAL_BASE_ICM_RETIDO, VAL_ICMS_RETIDO, BASE_ICMS_AUX_OUTROS,"
                                " VALOR_ICMS_AUX_OUTROS, ALIQ_ICMS_AUX_OUTROS, PCT_MARGEM_LUCRO_ITEM,"
                                " N_ITEM_NF_ENTRADA, CFOP_NF_ENTRADA, ORIGEM_CST_NF_ENTRADA, CST_NF_ENTRADA"
                                " from FAT_MOVIMENTO_ITEM where NUMERO_NOTA_FISCAL = %1 and ORDEM = %2")
                     .arg(iNumero)
                     .arg(iOrdem));
  }

  TConexaoTeste con;
  TDialogoRoteirizado dialogos;
  TdmGeral geral;
  TdmFuncoesGerais funcoes;
  TLogExecucao log;
  TAtualizaNota atualiza;
  QStringList lErros;
};
