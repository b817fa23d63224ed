object MainWin: TForm
  Caption = 'Ö÷´°¿Ú'
  Font.Charset = GB2312_CHARSET
  object OkBtn: TButton
    Caption = #200#183#182#168' '#129'@'
  end
end
