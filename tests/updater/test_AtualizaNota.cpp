#include "tests/updater/LinhasDoLog.h"
#include "tests/updater/test_AtualizaBase.h"

#include "fiscal/model/NFeSerializer.h"

#include "tests/support/LinhaPresa.h"

namespace {

class AtualizaNota : public AtualizaBase
{
protected:
  // The 16 parts of the document in its invoice 47649: stock items numbered as their codes,
  // one invoice row per product in document order, with the quantity of the document.
  void Nota16Completa()
  {
    Nota(47649, sChave16);
    const QList<std::pair<int, QString>> lItens{{1094, u"6"_qs},  {1018, u"12"_qs}, {1095, u"6"_qs},  {1021, u"12"_qs},
                                                {1128, u"10"_qs}, {1139, u"6"_qs},  {1028, u"6"_qs},  {1098, u"6"_qs},
                                                {1016, u"6"_qs},  {1221, u"12"_qs}, {1042, u"12"_qs}, {1270, u"14"_qs},
                                                {1078, u"6"_qs},  {1030, u"6"_qs},  {1218, u"14"_qs}, {1204, u"3"_qs}};
    for (int i = 0; i < lItens.size(); ++i) {
      const auto& [iCodigo, sQtd] = lItens[i];
      if (iCodigo == 1018)
        Peca(iCodigo, u"VO1018"_qs); // found through a prefix
      else if (iCodigo == 1021)
        Peca(iCodigo, u"DV1021"_qs);
      else
        Peca(iCodigo, QString::number(iCodigo));
      if (iCodigo == 1128)
        Item(47649, i + 1, iCodigo, u"100"_qs, u"CX"_qs, u"10"_qs); // bought in boxes of 10
      else if (iCodigo == 1139)
        Item(47649, i + 1, 2139, sQtd); // entered as its replacement
      else
        Item(47649, i + 1, iCodigo, sQtd);
    }
    // 1139 was replaced by 1139A (no stock), then by 1139B (item 2139).
    Peca(2139, u"1139B"_qs, u"87089999"_qs);
    Substituto(u"1139"_qs, u"1139A"_qs);
    Substituto(u"1139A"_qs, u"1139B"_qs);
  }

  QStringList Vazio10() const { return QStringList(10, QString()); }
};

TEST_F(AtualizaNota, DocumentoInteiroGravaCapaEItens)
{
  Nota16Completa();
  ASSERT_TRUE(atualiza.ProcessaXML(Documento(sDoc16), false));
  EXPECT_EQ(LinhasDoLog(log), QStringList{u"47649/E01 - "_qs + sChave16 + u" OK."_qs});
  EXPECT_TRUE(lErros.isEmpty());

  EXPECT_EQ(Capa(47649), (QStringList{u"467.99"_qs, u"47.95"_qs, u"830.33"_qs, u"97.39"_qs}));
  // CST 10: the entry's ICMS and the ST values; margin 40 from the NCM reference of tax code 60.
  EXPECT_EQ(ItemGravado(47649, 1), (QStringList{u"117.53"_qs, u"11.77"_qs, u"78.23"_qs, u"9.39"_qs, u"12"_qs, u"40"_qs,
                                                u"1"_qs, u"6401"_qs, u"0"_qs, u"10"_qs}));
  // CST 00 (through the prefix VO): no entry ICMS, no ST.
  EXPECT_EQ(ItemGravado(47649, 2), (QStringList{u"0"_qs, u"0"_qs, u"0"_qs, u"0"_qs, u"0"_qs, u"40"_qs, u"2"_qs,
                                                u"6101"_qs, u"0"_qs, u"0"_qs}));
  EXPECT_EQ(ItemGravado(47649, 4).at(6), u"4"_qs); // DV1021
  // Bought in boxes: found by the quantity in the purchase unit.
  EXPECT_EQ(ItemGravado(47649, 5), (QStringList{u"90.14"_qs, u"9.03"_qs, u"60"_qs, u"7.2"_qs, u"12"_qs, u"40"_qs,
                                                u"5"_qs, u"6401"_qs, u"0"_qs, u"10"_qs}));
  // Through the replacement chain: the row of item 2139.
  EXPECT_EQ(ItemGravado(47649, 6).at(6), u"6"_qs);
  EXPECT_EQ(ItemGravado(47649, 10).at(8), u"5"_qs); // origin 5
  EXPECT_EQ(ItemGravado(47649, 16), (QStringList{u"41.4"_qs, u"6.33"_qs, u"28.07"_qs, u"1.12"_qs, u"4"_qs, u"40"_qs,
                                                 u"16"_qs, u"6401"_qs, u"2"_qs, u"10"_qs}));

  // The update is repeatable.
  const QStringList lAntes = ItemGravado(47649, 1);
  ASSERT_TRUE(atualiza.ProcessaXML(Documento(sDoc16), false));
  EXPECT_EQ(ItemGravado(47649, 1), lAntes);
  EXPECT_EQ(LinhasDoLog(log).size(), 2);
}

TEST_F(AtualizaNota, NotaNaoEncontradaOuDeOutraTransacao)
{
  EXPECT_FALSE(atualiza.ProcessaXML(Documento(sDoc16), false));
  EXPECT_EQ(LinhasDoLog(log), QStringList{u"           - "_qs + sChave16 + u" NOK. Nota Fiscal não encontrada."_qs});

  // Entered under E02 and not yet closed (status A) elsewhere: only the closed one of the run's transactions counts.
  Nota(47649, sChave16, u"E02"_qs);
  Nota(47650, sChave16, u"E01"_qs, u"A"_qs);
  TOpcoesAtualizacao opcoes = atualiza.Opcoes();
  opcoes.lTransacoes = {u"E01"_qs};
  atualiza.DefineOpcoes(opcoes);
  log.Limpa();
  EXPECT_FALSE(atualiza.ProcessaXML(Documento(sDoc16), false));
  EXPECT_EQ(LinhasDoLog(log).size(), 1);

  opcoes.lTransacoes = {u"E01"_qs, u"E02"_qs};
  atualiza.DefineOpcoes(opcoes);
  log.Limpa();
  EXPECT_TRUE(atualiza.ProcessaXML(Documento(sDoc16), false)); // no stock: header only
  EXPECT_EQ(LinhasDoLog(log), QStringList{u"47649/E02 - "_qs + sChave16 + u" OK."_qs});
  EXPECT_EQ(Capa(47649).at(0), u"467.99"_qs);
  EXPECT_EQ(Capa(47650).at(0), QString());
}

// The header is found through the access key's index alone, whatever the index statistics say:
// as the schema leaves them (computed on the empty tables) and recomputed on a dealership's
// invoices. Otherwise the engine also walks the primary key over every invoice of the dealership.
TEST_F(AtualizaNota, CapaPeloIndiceDaChaveQualquerQueSejaAEstatistica)
{
  const QString sPlano = u"PLAN JOIN (FMC INDEX (IX_FAT_MOVIMENTO_CAPA_CHAVE), TT INDEX (PK_FAT_TIPO_TRANSACAO))"_qs;
  const auto Planos = [this] {
    return QStringList{con.Plano(TAtualizaNota::ComandoCapa(0)), con.Plano(TAtualizaNota::ComandoCapa(2))};
  };
  EXPECT_EQ(Planos(), QStringList(2, sPlano));

  Executa({u"execute block as declare n integer = 1; begin while (n <= 500) do begin"
           " insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO,"
           " CONTADOR, CLIENTE, STATUS, NFE_CHAVE_ACESSO) values (1, 1, :n, '1', 'E01', 1, 10, 'F',"
           " lpad(:n, 44, '0')); n = n + 1; end end"_qs,
           u"SET STATISTICS INDEX PK_FAT_MOVIMENTO_CAPA"_qs, u"SET STATISTICS INDEX IX_FAT_MOVIMENTO_CAPA_CHAVE"_qs});
  EXPECT_EQ(Planos(), QStringList(2, sPlano));

  // Every database kind runs the same text: the company and dealership as expressions, so that
  // no optimizer takes the primary key for them.
  EXPECT_EQ(TAtualizaNota::ComandoCapa(2),
            u"select FMC.EMPRESA, FMC.REVENDA, FMC.NUMERO_NOTA_FISCAL, FMC.SERIE_NOTA_FISCAL, FMC.TIPO_TRANSACAO,"
            " FMC.CONTADOR, FMC.CLIENTE, FMC.UF_CLIENTE, FMC.VAL_BASE_ICM_RETIDO, FMC.VAL_ICMS_RETIDO,"
            " FMC.BASE_ICMS_AUX_OUTROS, FMC.VALOR_ICMS_AUX_OUTROS from FAT_MOVIMENTO_CAPA FMC"
            " INNER join FAT_TIPO_TRANSACAO TT on (FMC.TIPO_TRANSACAO = TT.TIPO_TRANSACAO)"
            " WHERE FMC.NFE_CHAVE_ACESSO = ? AND FMC.STATUS = 'F' AND FMC.EMPRESA + 0 = ? AND FMC.REVENDA + 0 = ?"
            " AND TT.TIPO_TRANSACAO in (?, ?)"_qs);
}

// A row that already holds the document's values is not written again: a run over documents
// already applied makes no new record versions (no pages to write, no garbage to collect).
TEST_F(AtualizaNota, LinhaQueJaTemOsValoresNaoEhGravadaDeNovo)
{
  Nota16Completa();
  // Every row written leaves a line (the statements of the run are prepared after this).
  Executa({u"CREATE TABLE T_GRAVACOES (TABELA VARCHAR(31), ORDEM INTEGER)"_qs,
           u"CREATE TRIGGER TR_ITEM FOR FAT_MOVIMENTO_ITEM AFTER UPDATE AS BEGIN"
           " INSERT INTO T_GRAVACOES VALUES ('ITEM', NEW.ORDEM); END"_qs,
           u"CREATE TRIGGER TR_CAPA FOR FAT_MOVIMENTO_CAPA AFTER UPDATE AS BEGIN"
           " INSERT INTO T_GRAVACOES VALUES ('CAPA', NULL); END"_qs});
  const auto Gravacoes = [this] {
    QStringList l;
    {
      QSqlQuery q(con.Banco().Conexao());
      q.exec(u"select TABELA, ORDEM from T_GRAVACOES order by TABELA, ORDEM"_qs);
      while (q.next())
        l << q.value(0).toString() + TextoColuna(q.value(1));
    }
    Executa({u"delete from T_GRAVACOES"_qs});
    return l;
  };
  ASSERT_TRUE(atualiza.ProcessaXML(Documento(sDoc16), false));
  EXPECT_EQ(Gravacoes().size(), 17);
  QList<QStringList> lAntes{Capa(47649)};
  for (int iOrdem = 1; iOrdem <= 16; ++iOrdem)
    lAntes << ItemGravado(47649, iOrdem);

  // The same document again: nothing to write, the invoice is still done.
  log.Limpa();
  ASSERT_TRUE(atualiza.ProcessaXML(Documento(sDoc16), false));
  EXPECT_EQ(LinhasDoLog(log), QStringList{u"47649/E01 - "_qs + sChave16 + u" OK."_qs});
  EXPECT_EQ(Gravacoes(), QStringList());

  // Item values changed meanwhile (a margin, a CFOP made null): only those rows.
  Executa({u"update FAT_MOVIMENTO_ITEM set PCT_MARGEM_LUCRO_ITEM = 39.99 where ORDEM = 2"_qs,
           u"update FAT_MOVIMENTO_ITEM set CFOP_NF_ENTRADA = null where ORDEM = 7"_qs});
  Gravacoes();
  ASSERT_TRUE(atualiza.ProcessaXML(Documento(sDoc16), false));
  EXPECT_EQ(Gravacoes(), (QStringList{u"ITEM2"_qs, u"ITEM7"_qs}));
  // A header total changed: the document is written again, and every row holds its values.
  Executa({u"update FAT_MOVIMENTO_CAPA set VALOR_ICMS_AUX_OUTROS = 97.38"_qs,
           u"update FAT_MOVIMENTO_ITEM set N_ITEM_NF_ENTRADA = 99 where ORDEM = 16"_qs});
  Gravacoes();
  ASSERT_TRUE(atualiza.ProcessaXML(Documento(sDoc16), false));
  EXPECT_TRUE(Gravacoes().contains(u"CAPA"_qs));
  QList<QStringList> lDepois{Capa(47649)};
  for (int iOrdem = 1; iOrdem <= 16; ++iOrdem)
    lDepois << ItemGravado(47649, iOrdem);
  EXPECT_EQ(lDepois, lAntes);
}

TEST_F(AtualizaNota, ItemForaDaNotaDesfazTudo)
{
  Nota16Completa();
  Executa({u"delete from FAT_MOVIMENTO_ITEM where ORDEM = 3"_qs}); // 1095 is in stock, not in the invoice
  EXPECT_FALSE(atualiza.ProcessaXML(Documento(sDoc16), false));
  EXPECT_EQ(LinhasDoLog(log), QStringList{u"47649/E01 - "_qs + sChave16 + u" Item não Encontrado na Nota (1095)."_qs});
  EXPECT_EQ(Capa(47649), QStringList(4, QString()));
  EXPECT_EQ(ItemGravado(47649, 1), Vazio10());
  EXPECT_EQ(ItemGravado(47649, 16), Vazio10());
}

TEST_F(AtualizaNota, ItemDesconhecidoNoEstoqueEhPulado)
{
  Nota(47649, sChave16);
  Peca(1094, u"1094"_qs);
  Item(47649, 1, 1094, u"6"_qs);
  EXPECT_TRUE(atualiza.ProcessaXML(Documento(sDoc16), false));
  EXPECT_EQ(LinhasDoLog(log), QStringList{u"47649/E01 - "_qs + sChave16 + u" OK."_qs});
  EXPECT_EQ(ItemGravado(47649, 1).at(6), u"1"_qs);
}

TEST_F(AtualizaNota, LimpezaDoCodigoEPrefixosConfigurados)
{
  // "00012-A/B" cleaned to 12AB, stored under the prefix LGE.
  Nota(47649, sChave16);
  Peca(12, u"LGE12AB"_qs);
  Item(47649, 1, 12, u"6"_qs);
  TOpcoesAtualizacao opcoes = atualiza.Opcoes();
  opcoes.Limpeza.bRemoverZeros = opcoes.Limpeza.bRemoverBarras = opcoes.Limpeza.bRemoverTraco = true;
  atualiza.DefineOpcoes(opcoes);
  const QString sXML = Documento(sDoc16, {{u"<cProd>1094</cProd>"_qs, u"<cProd>00012-A/B</cProd>"_qs}});
  EXPECT_TRUE(atualiza.ProcessaXML(sXML, false));
  EXPECT_EQ(ItemGravado(47649, 1).at(6), u"1"_qs);

  // Without LGE among the prefixes the part is unknown and skipped.
  Executa({u"update FAT_MOVIMENTO_ITEM set N_ITEM_NF_ENTRADA = null"_qs});
  opcoes.sPrefixos = u"VO;;VP "_qs;
  atualiza.DefineOpcoes(opcoes);
  EXPECT_TRUE(atualiza.ProcessaXML(sXML, false));
  EXPECT_EQ(ItemGravado(47649, 1).at(6), QString());
}

TEST_F(AtualizaNota, QuantidadeComTresDecimaisECadaProdutoNaSuaLinha)
{
  // 1095 twice with 12 (the second product was 1096), 1097 with 1.125, 1123 with 4.
  Nota(47605, sChave4);
  Peca(1095, u"1095"_qs);
  Peca(1097, u"1097"_qs);
  Peca(1123, u"1123"_qs);
  Item(47605, 1, 1095, u"12"_qs);
  Item(47605, 2, 1095, u"12"_qs);
  Item(47605, 3, 1097, u"1.125"_qs);
  Item(47605, 4, 1123, u"4"_qs);
  QString sTresDecimais = Documento(sDoc4, {{u"<cProd>1096</cProd>"_qs, u"<cProd>1095</cProd>"_qs}});
  // The third product's quantity (the first qCom after its code).
  const qsizetype iCodigo = sTresDecimais.indexOf(u"<cProd>1097</cProd>"_qs);
  const qsizetype iQtd = sTresDecimais.indexOf(u"<qCom>12.0000</qCom>"_qs, iCodigo);
  ASSERT_GT(iQtd, 0);
  sTresDecimais.replace(iQtd, 20, u"<qCom>1.1250</qCom>"_qs);

  ASSERT_TRUE(atualiza.ProcessaXML(sTresDecimais, false)) << LinhasDoLog(log).join(u'\n').toStdString();
  for (int iOrdem = 1; iOrdem <= 4; ++iOrdem)
    EXPECT_EQ(ItemGravado(47605, iOrdem).at(6), QString::number(iOrdem)) << iOrdem;
}

TEST_F(AtualizaNota, CicloDeSubstituicaoTermina)
{
  Nota(47649, sChave16);
  Peca(1094, u"1094"_qs);
  Substituto(u"1094"_qs, u"1094A"_qs);
  Substituto(u"1094A"_qs, u"1094"_qs);
  EXPECT_FALSE(atualiza.ProcessaXML(Documento(sDoc16), false));
  EXPECT_EQ(LinhasDoLog(log), QStringList{u"47649/E01 - "_qs + sChave16 + u" Item não Encontrado na Nota (1094)."_qs});
}

TEST_F(AtualizaNota, ItemEncontradoComPrefixoAnteriorMasForaDaNotaFalha)
{
  // 1094 is in stock without prefix but not in the invoice; the prefixes find nothing more.
  Nota(47649, sChave16);
  Peca(1094, u"1094"_qs);
  EXPECT_FALSE(atualiza.ProcessaXML(Documento(sDoc16), false));
  EXPECT_EQ(LinhasDoLog(log).size(), 1);
  EXPECT_EQ(Capa(47649).at(0), QString());
}

TEST_F(AtualizaNota, ComandoQueFalhaDesfazANotaInteira)
{
  Nota16Completa();
  Executa({u"CREATE EXCEPTION E_TESTE 'item bloqueado'"_qs,
           u"CREATE TRIGGER TR_TESTE FOR FAT_MOVIMENTO_ITEM BEFORE UPDATE AS BEGIN"
           " IF (NEW.ORDEM = 7) THEN EXCEPTION E_TESTE; END"_qs});
  EXPECT_FALSE(atualiza.ProcessaXML(Documento(sDoc16), false));
  ASSERT_EQ(LinhasDoLog(log).size(), 1);
  EXPECT_TRUE(
      LinhasDoLog(log)[0].startsWith(u"47649/E01 - "_qs + sChave16 + u" NOK. Erro na atualização das notas: "_qs))
      << LinhasDoLog(log)[0].toStdString();
  EXPECT_TRUE(LinhasDoLog(log)[0].contains(u"item bloqueado"_qs));
  ASSERT_EQ(lErros.size(), 1);
  EXPECT_TRUE(lErros[0].startsWith(u"Erro na atualização das notas: "_qs));
  EXPECT_EQ(Capa(47649), QStringList(4, QString()));
  EXPECT_EQ(ItemGravado(47649, 1), Vazio10());
  EXPECT_FALSE(con.Conexao().EmTransacao());

  // The next invoice of the run is updated as usual.
  Executa({u"DROP TRIGGER TR_TESTE"_qs});
  EXPECT_TRUE(atualiza.ProcessaXML(Documento(sDoc16), false));
}

// Another workstation's transaction holds the invoice's header: the run waits for it, and when
// it ends the line of the invoice says that another workstation was updating it, with the engine's
// words after; nothing of the invoice is written.
TEST_F(AtualizaNota, NotaPresaPorOutraEstacaoDizQueEla)
{
  Nota16Completa();
  TLinhaPresa outraEstacao(con.Banco().Arquivo(),
                           u"update FAT_MOVIMENTO_CAPA set STATUS = STATUS where NUMERO_NOTA_FISCAL = 47649"_qs,
                           u"UPDATE FAT_MOVIMENTO_CAPA"_qs);
  ASSERT_TRUE(outraEstacao.Presa());
  EXPECT_FALSE(atualiza.ProcessaXML(Documento(sDoc16), false));
  EXPECT_TRUE(outraEstacao.Esperada());
  outraEstacao.Libera();
  ASSERT_EQ(LinhasDoLog(log).size(), 1);
  const QString sInicio = u"47649/E01 - "_qs + sChave16 +
                          u" NOK. Erro na atualização das notas: Outra estação está atualizando as mesmas notas; "
                          "execute novamente quando ela terminar. Detalhe: "_qs;
  EXPECT_TRUE(LinhasDoLog(log)[0].startsWith(sInicio)) << LinhasDoLog(log)[0].toStdString();
  EXPECT_TRUE(LinhasDoLog(log)[0].contains(u"update conflicts with concurrent update"_qs))
      << LinhasDoLog(log)[0].toStdString();
  ASSERT_EQ(lErros.size(), 1);
  EXPECT_TRUE(lErros[0].startsWith(u"Erro na atualização das notas: Outra estação"_qs));
  EXPECT_EQ(Capa(47649), QStringList(4, QString()));
  EXPECT_EQ(ItemGravado(47649, 1), Vazio10());
}

TEST_F(AtualizaNota, ErroNaMargemFalhaOItemEANota)
{
  Nota(47649, sChave16);
  Peca(1094, u"1094"_qs, u"8708.99"_qs); // an NCM that is not digits
  Item(47649, 1, 1094, u"6"_qs);
  EXPECT_FALSE(atualiza.ProcessaXML(Documento(sDoc16), false));
  ASSERT_EQ(LinhasDoLog(log).size(), 1);
  EXPECT_TRUE(LinhasDoLog(log)[0].contains(u" NOK. Erro na atualização das notas: "_qs));
  EXPECT_EQ(Capa(47649).at(0), QString());
}

TEST_F(AtualizaNota, ChaveDeAcessoAusenteOuInvalida)
{
  // A document with no key at all is no invoice: nothing is logged.
  TNotaFiscalEletronica nota;
  nota.Identificacao()->SetmodNF(u"5A"_qs);
  EXPECT_FALSE(atualiza.AtualizaNota(nota));
  EXPECT_TRUE(log.Vazio()) << LinhasDoLog(log).join(u"\n"_qs).toStdString();

  // Text that is no NF-e leaves a key made of empty fields, which is no access key.
  EXPECT_FALSE(atualiza.ProcessaXML(u"isto não é uma NF-e"_qs, false));
  ASSERT_EQ(LinhasDoLog(log).size(), 1);
  EXPECT_TRUE(LinhasDoLog(log)[0].endsWith(u" NOK. Chave de acesso inválida."_qs));
  log.Limpa();

  const QString sXML = Documento(sDoc16, {{u"Id=\"NFe"_qs + sChave16 + u'"', u"Id=\"NFe3518' or '1'='1\""_qs}});
  EXPECT_FALSE(atualiza.ProcessaXML(sXML, false));
  ASSERT_EQ(LinhasDoLog(log).size(), 1);
  EXPECT_TRUE(LinhasDoLog(log)[0].endsWith(u" NOK. Chave de acesso inválida."_qs));
}

// The document read into its model, for changes the reader would not let through.
std::unique_ptr<TNotaFiscalEletronica> Modelo(const QString& sXML)
{
  auto pNota = std::make_unique<TNotaFiscalEletronica>();
  QString sErro;
  XMLParaNota(sXML, *pNota, sErro);
  return pNota;
}

// The access key of the 4-product document with its number part made n.
QString Chave4(int n) { return sChave4.left(25) + u"%1"_qs.arg(n, 9, 10, QChar(u'0')) + sChave4.mid(34); }

TEST_F(AtualizaNota, CodigoFiscalForaDoDominioFalhaOItem)
{
  Nota(47649, sChave16);
  Peca(1094, u"1094"_qs);
  Item(47649, 1, 1094, u"6"_qs);
  const QString sLinha = u"47649/E01 - "_qs + sChave16 + u" NOK. "_qs;
  // Field changed on the first product (1094, CFOP 6401, origin 0, CST 10) and its line.
  struct TCaso
  {
    const char* pCampo;
    const char* pValor;
    const char* pMensagem; // null: written
  };
  const TCaso aCasos[] = {
      {"CFOP", "64O1", "CFOP inválido (64O1) no item 1 (1094)."},
      {"CFOP", "640", "CFOP inválido (640) no item 1 (1094)."},
      {"CFOP", "64011", "CFOP inválido (64011) no item 1 (1094)."},
      {"orig", "A", "Origem inválido (A) no item 1 (1094)."},
      {"orig", "10", "Origem inválido (10) no item 1 (1094)."},
      {"CST", "1X", "CST inválido (1X) no item 1 (1094)."},
      {"CST", "10A", "CST inválido (10A) no item 1 (1094)."},
      {"CST", "102", nullptr}, // a CSOSN
      {"CFOP", "5102", nullptr},
  };
  for (const TCaso& c : aCasos) {
    SCOPED_TRACE(std::string(c.pCampo) + "=" + c.pValor);
    Executa({u"update FAT_MOVIMENTO_ITEM set CFOP_NF_ENTRADA = null, ORIGEM_CST_NF_ENTRADA = null,"
             " CST_NF_ENTRADA = null, N_ITEM_NF_ENTRADA = null"_qs,
             u"update FAT_MOVIMENTO_CAPA set VAL_BASE_ICM_RETIDO = null"_qs});
    auto pNota = Modelo(Documento(sDoc16));
    TProduto& produto = *pNota->Produtos()->Items(0);
    const QString sValor = QString::fromUtf8(c.pValor);
    if (qstrcmp(c.pCampo, "CFOP") == 0)
      produto.SetCFOP(sValor);
    else if (qstrcmp(c.pCampo, "orig") == 0)
      produto.Imposto()->ICMS()->Setorig(sValor);
    else
      produto.Imposto()->ICMS()->SetCST(sValor);
    log.Limpa();
    const bool bGravou = atualiza.AtualizaNota(*pNota);
    if (c.pMensagem) {
      EXPECT_FALSE(bGravou);
      EXPECT_EQ(LinhasDoLog(log), QStringList{sLinha + QString::fromUtf8(c.pMensagem)});
      EXPECT_EQ(ItemGravado(47649, 1).mid(6), QStringList(4, QString()));
      EXPECT_EQ(Capa(47649).at(0), QString());
    } else {
      EXPECT_TRUE(bGravou) << LinhasDoLog(log).join(u'\n').toStdString();
      const QStringList lItem = ItemGravado(47649, 1);
      EXPECT_EQ(lItem.at(6), u"1"_qs);
      EXPECT_EQ(lItem.at(qstrcmp(c.pCampo, "CFOP") == 0 ? 7 : 9), sValor);
    }
  }
}

TEST_F(AtualizaNota, CodigoMaiorQueOCodigoDoEstoqueNaoEhEncontrado)
{
  // Product 1 (1094) in stock and in the invoice; product 2 with a code of 61 characters,
  // product 3 with one of 28 that is in stock under the prefix VO (30 characters, the column's
  // width): with LGE, VP or DV it would be longer than any stock code.
  Nota(47649, sChave16);
  Peca(1094, u"1094"_qs);
  Item(47649, 1, 1094, u"6"_qs);
  const QString sLongo = QString(61, u'7');
  const QString sVinteOito = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ12"_qs;
  Peca(2095, u"VO"_qs + sVinteOito);
  Item(47649, 3, 2095, u"6"_qs);
  auto pNota = Modelo(Documento(sDoc16));
  pNota->Produtos()->Items(1)->SetcProd(sLongo);
  pNota->Produtos()->Items(2)->SetcProd(sVinteOito);
  ASSERT_TRUE(atualiza.AtualizaNota(*pNota)) << LinhasDoLog(log).join(u'\n').toStdString();
  EXPECT_EQ(LinhasDoLog(log), QStringList{u"47649/E01 - "_qs + sChave16 + u" OK."_qs});
  EXPECT_EQ(ItemGravado(47649, 1).at(6), u"1"_qs);
  EXPECT_EQ(ItemGravado(47649, 3).at(6), u"3"_qs);

  // A code of 29 characters in stock but not in the invoice is not found: its line, and no
  // error for the prefixes that would make it too long.
  Executa({u"delete from FAT_MOVIMENTO_ITEM where ORDEM = 3"_qs,
           u"update PEC_ITEM_ESTOQUE set ITEM_ESTOQUE_PUB = '%1' where ITEM_ESTOQUE = 2095"_qs.arg(sVinteOito + u'3')});
  pNota->Produtos()->Items(2)->SetcProd(sVinteOito + u'3');
  TOpcoesAtualizacao opcoes = atualiza.Opcoes();
  atualiza.DefineOpcoes(opcoes);
  log.Limpa();
  EXPECT_FALSE(atualiza.AtualizaNota(*pNota));
  EXPECT_EQ(LinhasDoLog(log),
            QStringList{u"47649/E01 - "_qs + sChave16 + u" Item não Encontrado na Nota ("_qs + sVinteOito + u"3)."_qs});
  EXPECT_TRUE(lErros.isEmpty()) << lErros.join(u'\n').toStdString();
}

TEST_F(AtualizaNota, ConsultasGuardadasSoDuranteAExecucao)
{
  Nota16Completa();
  ASSERT_TRUE(atualiza.ProcessaXML(Documento(sDoc16), false));
  EXPECT_EQ(ItemGravado(47649, 1).at(5), u"40"_qs);

  // Another margin and another stock code: a run that begins sees them.
  Executa({u"update FAT_REF_NCM_COD_TRIB set PCT_MARGEM_LUCRO_NCM = 45 where COD_TRIBUTACAO_ORI = 60"_qs,
           u"update PEC_ITEM_ESTOQUE set ITEM_ESTOQUE_PUB = 'LGE1018' where ITEM_ESTOQUE = 1018"_qs,
           u"update FAT_MOVIMENTO_ITEM set N_ITEM_NF_ENTRADA = null"_qs});
  atualiza.DefineOpcoes(atualiza.Opcoes());
  ASSERT_TRUE(atualiza.ProcessaXML(Documento(sDoc16), false));
  EXPECT_EQ(ItemGravado(47649, 1).at(5), u"45"_qs);
  EXPECT_EQ(ItemGravado(47649, 2).at(6), u"2"_qs); // found under LGE
  EXPECT_EQ(ItemGravado(47649, 16).at(5), u"45"_qs);
}

TEST_F(AtualizaNota, NotaQueFalhaNoMeioDaExecucaoNaoLevaAsOutras)
{
  // Three invoices of the 4-product document; the second is refused by the database.
  for (const int n : {101, 102, 103}) {
    Nota(n, Chave4(n));
    for (const auto& [iOrdem, iItem, sQtd] : {std::tuple{1, 1095, u"12"_qs}, std::tuple{2, 1096, u"12"_qs},
                                              std::tuple{3, 1097, u"12"_qs}, std::tuple{4, 1123, u"4"_qs}})
      Item(n, iOrdem, iItem, sQtd);
  }
  for (const int iItem : {1095, 1096, 1097, 1123})
    Peca(iItem, QString::number(iItem));
  Executa({u"CREATE EXCEPTION E_NOTA 'nota bloqueada'"_qs,
           u"CREATE TRIGGER TR_NOTA FOR FAT_MOVIMENTO_ITEM BEFORE UPDATE AS BEGIN"
           " IF (NEW.NUMERO_NOTA_FISCAL = 102 AND NEW.ORDEM = 3) THEN EXCEPTION E_NOTA; END"_qs});
  QList<bool> lResultados;
  for (const int n : {101, 102, 103})
    lResultados << atualiza.ProcessaXML(Documento(sDoc4, {{sChave4, Chave4(n)}}), false);
  EXPECT_EQ(lResultados, (QList<bool>{true, false, true}));
  ASSERT_EQ(LinhasDoLog(log).size(), 3);
  EXPECT_EQ(LinhasDoLog(log)[0], u"101/E01 - "_qs + Chave4(101) + u" OK."_qs);
  EXPECT_TRUE(
      LinhasDoLog(log)[1].startsWith(u"102/E01 - "_qs + Chave4(102) + u" NOK. Erro na atualização das notas: "_qs));
  EXPECT_TRUE(LinhasDoLog(log)[1].contains(u"nota bloqueada"_qs));
  EXPECT_EQ(LinhasDoLog(log)[2], u"103/E01 - "_qs + Chave4(103) + u" OK."_qs);
  for (const int n : {101, 103}) {
    EXPECT_EQ(Capa(n).at(3), u"61.63"_qs) << n;
    EXPECT_EQ(ItemGravado(n, 4).at(6), u"4"_qs) << n;
  }
  EXPECT_EQ(Capa(102).at(3), QString());
  EXPECT_EQ(ItemGravado(102, 1).at(6), QString());
}

TEST_F(AtualizaNota, TransacaoDaConexaoGravaOMesmo)
{
  // The general road (the connection's transaction, Qt's statements) writes what the
  // Firebird client road writes.
  Nota16Completa();
  atualiza.Transacao().bClienteFirebird = false;
  ASSERT_TRUE(atualiza.ProcessaXML(Documento(sDoc16), false));
  EXPECT_FALSE(con.Conexao().EmTransacao());
  QList<QStringList> lQt{Capa(47649)};
  for (int iOrdem = 1; iOrdem <= 16; ++iOrdem)
    lQt << ItemGravado(47649, iOrdem);
  Executa({u"update FAT_MOVIMENTO_ITEM set VAL_BASE_ICM_RETIDO = null, VAL_ICMS_RETIDO = null,"
           " BASE_ICMS_AUX_OUTROS = null, VALOR_ICMS_AUX_OUTROS = null, ALIQ_ICMS_AUX_OUTROS = null,"
           " PCT_MARGEM_LUCRO_ITEM = null, N_ITEM_NF_ENTRADA = null, CFOP_NF_ENTRADA = null,"
           " ORIGEM_CST_NF_ENTRADA = null, CST_NF_ENTRADA = null"_qs,
           u"update FAT_MOVIMENTO_CAPA set VAL_BASE_ICM_RETIDO = null, VAL_ICMS_RETIDO = null,"
           " BASE_ICMS_AUX_OUTROS = null, VALOR_ICMS_AUX_OUTROS = null"_qs});
  atualiza.Transacao().bClienteFirebird = true;
  atualiza.DefineOpcoes(atualiza.Opcoes());
  ASSERT_TRUE(atualiza.ProcessaXML(Documento(sDoc16), false));
  QList<QStringList> lFirebird{Capa(47649)};
  for (int iOrdem = 1; iOrdem <= 16; ++iOrdem)
    lFirebird << ItemGravado(47649, iOrdem);
  EXPECT_EQ(lFirebird, lQt);
  EXPECT_EQ(lQt[1].at(6), u"1"_qs);

  // A refused statement rolls the invoice back on the general road too (the header is to be
  // written again: it no longer holds the document's totals).
  atualiza.Transacao().bClienteFirebird = false;
  Executa({u"update FAT_MOVIMENTO_CAPA set VAL_BASE_ICM_RETIDO = null"_qs,
           u"CREATE EXCEPTION E_TESTE 'item bloqueado'"_qs,
           u"CREATE TRIGGER TR_TESTE FOR FAT_MOVIMENTO_CAPA BEFORE UPDATE AS BEGIN EXCEPTION E_TESTE; END"_qs});
  log.Limpa();
  EXPECT_FALSE(atualiza.ProcessaXML(Documento(sDoc16), false));
  ASSERT_EQ(LinhasDoLog(log).size(), 1);
  EXPECT_TRUE(LinhasDoLog(log)[0].contains(u"item bloqueado"_qs));
  EXPECT_FALSE(con.Conexao().EmTransacao());
}

// A parts run without a transaction filter meets the vehicle invoices too: none of their
// products is a part, and they are failures of their own, rolled back; a parts invoice whose
// parts are unknown to stock is still done with its header.
TEST_F(AtualizaNota, ExecucaoDePecasComNotasDeVeiculos)
{
  Nota16Completa();
  // 201: vehicle invoice entered with its vehicle row; 202: entered without it, the document's
  // products are cars by their NCM; 203: the same, the products carry the vehicle group.
  for (const int n : {201, 202, 203})
    Nota(n, Chave4(n), u"E02"_qs);
  Executa({u"insert into FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
           " TIPO_TRANSACAO, CONTADOR, ORDEM, VEICULO, CHASSI) values (1, 1, 201, '1', 'E02', 1, 1, 501, 'CH1')"_qs});
  // 204: a parts invoice whose parts the stock does not know.
  Nota(204, Chave4(204));
  Item(204, 1, 9999, u"12"_qs);

  const auto Veiculos = [](int n) {
    auto pNota = Modelo(Documento(sDoc4, {{sChave4, Chave4(n)}}));
    for (int i = 0; i < pNota->Produtos()->Count(); ++i) {
      TProduto& produto = *pNota->Produtos()->Items(i);
      produto.SetcProd(u"MDV%1"_qs.arg(i));
      if (n == 202)
        produto.SetNCM(u"87032310"_qs);
      if (n == 203)
        produto.veicProd()->Setchassi(u"9BWDEMO00T000000%1"_qs.arg(i));
    }
    return pNota;
  };
  QList<bool> lResultados{atualiza.ProcessaXML(Documento(sDoc16), false)};
  for (const int n : {201, 202, 203})
    lResultados << atualiza.AtualizaNota(*Veiculos(n));
  auto pPecas = Modelo(Documento(sDoc4, {{sChave4, Chave4(204)}}));
  for (int i = 0; i < pPecas->Produtos()->Count(); ++i)
    pPecas->Produtos()->Items(i)->SetcProd(u"ACS-%1"_qs.arg(i));
  lResultados << atualiza.AtualizaNota(*pPecas);
  EXPECT_EQ(lResultados, (QList<bool>{true, false, false, false, true}));
  EXPECT_EQ(
      LinhasDoLog(log),
      (QStringList{u"47649/E01 - "_qs + sChave16 + u" OK."_qs, u"201/E02 - "_qs + Chave4(201) + sMsgNotaDeVeiculos,
                   u"202/E02 - "_qs + Chave4(202) + sMsgNotaDeVeiculos,
                   u"203/E02 - "_qs + Chave4(203) + sMsgNotaDeVeiculos, u"204/E01 - "_qs + Chave4(204) + u" OK."_qs}));
  for (const int n : {201, 202, 203})
    EXPECT_EQ(Capa(n), QStringList(4, QString())) << n;
  EXPECT_EQ(Capa(204).at(3), u"61.63"_qs);
  EXPECT_EQ(Capa(47649).at(0), u"467.99"_qs);
}

// ---- vehicles

class AtualizaVeiculo : public AtualizaBase
{
protected:
  void SetUp() override
  {
    TOpcoesAtualizacao opcoes = atualiza.Opcoes();
    opcoes.Tipo = tiVeiculos;
    atualiza.DefineOpcoes(opcoes);
    Nota(47605, sChave4);
  }
  void Veiculo(int iOrdem, const QString& sChassi, const QString& sValorICMS = u"null"_qs)
  {
    Executa({u"insert into FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
             " TIPO_TRANSACAO, CONTADOR, ORDEM, VEICULO, CHASSI, VALOR_ICMS_AUX_OUTROS)"
             " values (1, 1, 47605, '1', 'E01', 1, %1, %1, '%2', %3)"_qs.arg(iOrdem)
                 .arg(sChassi, sValorICMS)});
  }
  QStringList Gravado(int iOrdem)
  {
    return Linha(u"select BASE_ICMS_AUX_OUTROS, ALIQ_ICMS_AUX_OUTROS, VALOR_ICMS_AUX_OUTROS"
                 " from FAT_MOVIMENTO_VEICULO where ORDEM = %1"_qs.arg(iOrdem));
  }
};

TEST_F(AtualizaVeiculo, CadaProdutoNaSuaLinhaPelaOrdem)
{
  for (int i = 1; i <= 4; ++i)
    Veiculo(i, QString(), i == 2 ? u"5"_qs : u"0"_qs);
  ASSERT_TRUE(atualiza.ProcessaXML(Documento(sDoc4), false));
  EXPECT_EQ(LinhasDoLog(log), QStringList{u"47605/E01 - "_qs + sChave4 + u" OK."_qs});
  EXPECT_EQ(Gravado(1), (QStringList{u"102.73"_qs, u"18"_qs, u"18.49"_qs}));
  EXPECT_EQ(Gravado(2), (QStringList{QString(), QString(), u"5"_qs})); // already filled: kept
  EXPECT_EQ(Gravado(4), (QStringList{u"34.24"_qs, u"18"_qs, u"6.16"_qs}));
  EXPECT_EQ(Capa(47605).at(3), u"61.63"_qs);
}

TEST_F(AtualizaVeiculo, PeloChassiDoDocumento)
{
  Veiculo(1, u"CH-B"_qs);
  Veiculo(2, u"CH-A"_qs);
  const QString sXML = Documento(
      sDoc4,
      {{u"<cProd>1095</cProd>"_qs, u"<cProd>1095</cProd><veicProd><tpOp>1</tpOp><chassi>ch-a</chassi></veicProd>"_qs},
       {u"<cProd>1096</cProd>"_qs, u"<cProd>1096</cProd><veicProd><tpOp>1</tpOp><chassi>CH-B</chassi></veicProd>"_qs},
       {u"<vICMS>6.16</vICMS>"_qs, u"<vICMS>0.00</vICMS>"_qs}});
  // Products 3 and 4 name no chassis: they take rows 3 and 4, which the invoice lacks yet.
  EXPECT_FALSE(atualiza.ProcessaXML(sXML, false));
  ASSERT_EQ(LinhasDoLog(log).size(), 2);
  EXPECT_EQ(LinhasDoLog(log)[0], u"47605/E01 - "_qs + sChave4 + u" Item não Encontrado na nota (1097)."_qs);
  EXPECT_EQ(Gravado(1).at(2), QString()); // rolled back
  Veiculo(3, u"CH-C"_qs);
  Veiculo(4, u"CH-D"_qs);
  log.Limpa();
  ASSERT_TRUE(atualiza.ProcessaXML(sXML, false)) << LinhasDoLog(log).join(u'\n').toStdString();
  EXPECT_EQ(Gravado(2), (QStringList{u"102.73"_qs, u"18"_qs, u"18.49"_qs}));
  EXPECT_EQ(Gravado(1).at(2), u"18.49"_qs);
  EXPECT_EQ(Gravado(3).at(2), u"18.49"_qs);
  EXPECT_EQ(Gravado(4).at(2), QString()); // the fourth product has no ICMS
}

TEST_F(AtualizaVeiculo, NotaSemVeiculos)
{
  EXPECT_FALSE(atualiza.ProcessaXML(Documento(sDoc4), false));
  ASSERT_EQ(LinhasDoLog(log).size(), 4);
  EXPECT_EQ(LinhasDoLog(log)[0], u"47605/E01 - "_qs + sChave4 + u" Item não Encontrado na nota (1095)."_qs);
  EXPECT_EQ(Capa(47605).at(0), QString());
}

} // namespace
