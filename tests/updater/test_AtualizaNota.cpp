#include "tests/updater/test_AtualizaBase.h"

#include "fiscal/model/NFeSerializer.h"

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
  EXPECT_EQ(log.Linhas(), QStringList{u"47649/E01 - "_qs + sChave16 + u" OK."_qs});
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
  EXPECT_EQ(log.Linhas().size(), 2);
}

TEST_F(AtualizaNota, NotaNaoEncontradaOuDeOutraTransacao)
{
  EXPECT_FALSE(atualiza.ProcessaXML(Documento(sDoc16), false));
  EXPECT_EQ(log.Linhas(), QStringList{u"           - "_qs + sChave16 + u" NOK. Nota Fiscal não encontrada."_qs});

  // Entered under E02 and not yet closed (status A) elsewhere: only the closed one of the run's transactions counts.
  Nota(47649, sChave16, u"E02"_qs);
  Nota(47650, sChave16, u"E01"_qs, u"A"_qs);
  TOpcoesAtualizacao opcoes = atualiza.Opcoes();
  opcoes.lTransacoes = {u"E01"_qs};
  atualiza.DefineOpcoes(opcoes);
  log.Limpa();
  EXPECT_FALSE(atualiza.ProcessaXML(Documento(sDoc16), false));
  EXPECT_EQ(log.Linhas().size(), 1);

  opcoes.lTransacoes = {u"E01"_qs, u"E02"_qs};
  atualiza.DefineOpcoes(opcoes);
  log.Limpa();
  EXPECT_TRUE(atualiza.ProcessaXML(Documento(sDoc16), false)); // no stock: header only
  EXPECT_EQ(log.Linhas(), QStringList{u"47649/E02 - "_qs + sChave16 + u" OK."_qs});
  EXPECT_EQ(Capa(47649).at(0), u"467.99"_qs);
  EXPECT_EQ(Capa(47650).at(0), QString());
}

TEST_F(AtualizaNota, ItemForaDaNotaDesfazTudo)
{
  Nota16Completa();
  Executa({u"delete from FAT_MOVIMENTO_ITEM where ORDEM = 3"_qs}); // 1095 is in stock, not in the invoice
  EXPECT_FALSE(atualiza.ProcessaXML(Documento(sDoc16), false));
  EXPECT_EQ(log.Linhas(), QStringList{u"47649/E01 - "_qs + sChave16 + u" Item não Encontrado na Nota (1095)."_qs});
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
  EXPECT_EQ(log.Linhas(), QStringList{u"47649/E01 - "_qs + sChave16 + u" OK."_qs});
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

  ASSERT_TRUE(atualiza.ProcessaXML(sTresDecimais, false)) << log.Linhas().join(u'\n').toStdString();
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
  EXPECT_EQ(log.Linhas(), QStringList{u"47649/E01 - "_qs + sChave16 + u" Item não Encontrado na Nota (1094)."_qs});
}

TEST_F(AtualizaNota, ItemEncontradoComPrefixoAnteriorMasForaDaNotaFalha)
{
  // 1094 is in stock without prefix but not in the invoice; the prefixes find nothing more.
  Nota(47649, sChave16);
  Peca(1094, u"1094"_qs);
  EXPECT_FALSE(atualiza.ProcessaXML(Documento(sDoc16), false));
  EXPECT_EQ(log.Linhas().size(), 1);
  EXPECT_EQ(Capa(47649).at(0), QString());
}

TEST_F(AtualizaNota, ComandoQueFalhaDesfazANotaInteira)
{
  Nota16Completa();
  Executa({u"CREATE EXCEPTION E_TESTE 'item bloqueado'"_qs,
           u"CREATE TRIGGER TR_TESTE FOR FAT_MOVIMENTO_ITEM BEFORE UPDATE AS BEGIN"
           " IF (NEW.ORDEM = 7) THEN EXCEPTION E_TESTE; END"_qs});
  EXPECT_FALSE(atualiza.ProcessaXML(Documento(sDoc16), false));
  ASSERT_EQ(log.Linhas().size(), 1);
  EXPECT_TRUE(log.Linhas()[0].startsWith(u"47649/E01 - "_qs + sChave16 + u" NOK. Erro na atualização das notas: "_qs))
      << log.Linhas()[0].toStdString();
  EXPECT_TRUE(log.Linhas()[0].contains(u"item bloqueado"_qs));
  ASSERT_EQ(lErros.size(), 1);
  EXPECT_TRUE(lErros[0].startsWith(u"Erro na atualização das notas: "_qs));
  EXPECT_EQ(Capa(47649), QStringList(4, QString()));
  EXPECT_EQ(ItemGravado(47649, 1), Vazio10());
  EXPECT_FALSE(con.Conexao().EmTransacao());

  // The next invoice of the run is updated as usual.
  Executa({u"DROP TRIGGER TR_TESTE"_qs});
  EXPECT_TRUE(atualiza.ProcessaXML(Documento(sDoc16), false));
}

TEST_F(AtualizaNota, ErroNaMargemFalhaOItemEANota)
{
  Nota(47649, sChave16);
  Peca(1094, u"1094"_qs, u"8708.99"_qs); // an NCM that is not digits
  Item(47649, 1, 1094, u"6"_qs);
  EXPECT_FALSE(atualiza.ProcessaXML(Documento(sDoc16), false));
  ASSERT_EQ(log.Linhas().size(), 1);
  EXPECT_TRUE(log.Linhas()[0].contains(u" NOK. Erro na atualização das notas: "_qs));
  EXPECT_EQ(Capa(47649).at(0), QString());
}

TEST_F(AtualizaNota, ChaveDeAcessoAusenteOuInvalida)
{
  // A document with no key at all is no invoice: nothing is logged.
  TNotaFiscalEletronica nota;
  nota.Identificacao()->SetmodNF(u"5A"_qs);
  EXPECT_FALSE(atualiza.AtualizaNota(nota));
  EXPECT_TRUE(log.Vazio()) << log.Linhas().join(u"\n"_qs).toStdString();

  // Text that is no NF-e leaves a key made of empty fields, which is no access key.
  EXPECT_FALSE(atualiza.ProcessaXML(u"isto não é uma NF-e"_qs, false));
  ASSERT_EQ(log.Linhas().size(), 1);
  EXPECT_TRUE(log.Linhas()[0].endsWith(u" NOK. Chave de acesso inválida."_qs));
  log.Limpa();

  const QString sXML = Documento(sDoc16, {{u"Id=\"NFe"_qs + sChave16 + u'"', u"Id=\"NFe3518' or '1'='1\""_qs}});
  EXPECT_FALSE(atualiza.ProcessaXML(sXML, false));
  ASSERT_EQ(log.Linhas().size(), 1);
  EXPECT_TRUE(log.Linhas()[0].endsWith(u" NOK. Chave de acesso inválida."_qs));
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
  EXPECT_EQ(log.Linhas(), QStringList{u"47605/E01 - "_qs + sChave4 + u" OK."_qs});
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
  ASSERT_EQ(log.Linhas().size(), 2);
  EXPECT_EQ(log.Linhas()[0], u"47605/E01 - "_qs + sChave4 + u" Item não Encontrado na nota (1097)."_qs);
  EXPECT_EQ(Gravado(1).at(2), QString()); // rolled back
  Veiculo(3, u"CH-C"_qs);
  Veiculo(4, u"CH-D"_qs);
  log.Limpa();
  ASSERT_TRUE(atualiza.ProcessaXML(sXML, false)) << log.Linhas().join(u'\n').toStdString();
  EXPECT_EQ(Gravado(2), (QStringList{u"102.73"_qs, u"18"_qs, u"18.49"_qs}));
  EXPECT_EQ(Gravado(1).at(2), u"18.49"_qs);
  EXPECT_EQ(Gravado(3).at(2), u"18.49"_qs);
  EXPECT_EQ(Gravado(4).at(2), QString()); // the fourth product has no ICMS
}

TEST_F(AtualizaVeiculo, NotaSemVeiculos)
{
  EXPECT_FALSE(atualiza.ProcessaXML(Documento(sDoc4), false));
  ASSERT_EQ(log.Linhas().size(), 4);
  EXPECT_EQ(log.Linhas()[0], u"47605/E01 - "_qs + sChave4 + u" Item não Encontrado na nota (1095)."_qs);
  EXPECT_EQ(Capa(47605).at(0), QString());
}

} // namespace
