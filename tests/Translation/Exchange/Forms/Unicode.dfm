object Greeting: TForm
  Caption = 'Grüße'
  object Smile: TLabel
    Caption = 'Smile '#55357#56832
  end
end
