set @SpinnerScript.time &a [*a]
